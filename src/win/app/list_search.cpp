// The main window's search field: live filtering of the active tab's list, in slices.
#include "app/list_search.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/application.h"
#include "ui/dpi.h"
#include "ui/text.h"

namespace mirvane::win {

namespace {

// Work per slice. The search goes on slice after slice until a key or a click waits, or for a
// tenth of a second at most; then the rest goes on the timer, after every keystroke and paint.
constexpr std::size_t kSliceBytes = 256 << 10;
constexpr double kLongestRunSeconds = 0.1;

// The high word tells what is in the queue now. The low word covers only what came since the last
// call and would miss input that was already reported.
bool InputWaits() { return HIWORD(GetQueueStatus(QS_INPUT)) != 0; }

// Seconds from an arbitrary start: only the difference of two calls means something.
double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

// Keeps references only, so the views and the lists must outlive this object.
ListSearch::ListSearch(ListViews& views, TextList& clipItems, TextList& textItems, GraphicList& graphicItems)
    : views_(views), clipItems_(clipItems), textItems_(textItems), graphicItems_(graphicItems) {}

void ListSearch::Create(HWND parent, HFONT font, int fieldId, UINT_PTR timerId) {
  parent_ = parent;
  timerId_ = timerId;
  // A plain edit takes the input method's characters only once they are committed, so a
  // composition never filters the list half typed.
  field_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(fieldId)),
                           Application::Instance(), nullptr);
  count_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, 0, 0, 0, 0,
                           parent, nullptr, Application::Instance(), nullptr);
  SendMessageW(field_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(count_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // TRUE keeps the hint visible while the empty field has the focus, which Open gives it at once.
  SendMessageW(field_, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(Wide("検索").c_str()));
}

int ListSearch::Height() const {
  if (!open_) return 0;
  return FieldHeight(field_);
}

void ListSearch::Place(HDWP& dwp, int left, int top, int width) const {
  if (!open_) return;
  const int height = Height();
  // At 96 DPI a width of 300 gives the count min(100, 70) = 70 and the field 230; a width of 150
  // gives 50 and 100. The count's text then starts 4 pixels in.
  const int countWidth = std::min(width / 3, ScaleForDpi(70, DpiOf(parent_)));
  // DeferWindowPos may return another handle, so the caller's own variable is updated through the
  // reference.
  dwp = DeferWindowPos(dwp, field_, HWND_TOP, left, top + 1, width - countWidth, height - 2, SWP_NOACTIVATE);
  dwp = DeferWindowPos(dwp, count_, HWND_TOP, left + width - countWidth + ScaleForDpi(4, DpiOf(parent_)), top,
                       countWidth - ScaleForDpi(4, DpiOf(parent_)), height, SWP_NOACTIVATE);
}

void ListSearch::Open() {
  if (!open_) {
    open_ = true;
    // A folding run still pending from earlier goes on instead of being started over.
    if (!foldAhead_) FoldAhead();
    ShowWindow(field_, SW_SHOW);
    ShowWindow(count_, SW_SHOW);
    // Has the parent lay itself out again. open_ is already set, so Height and Place now count the
    // field in.
    SendMessageW(parent_, WM_SIZE, 0, 0);
  }
  SetFocus(field_);
  // Selects the old query, so typing replaces it.
  SendMessageW(field_, EM_SETSEL, 0, -1);
}

void ListSearch::Close() {
  if (!open_) return;
  Cancel();
  // Cancel stopped the timer that searching and folding share; folding left over needs it again.
  if (foldAhead_) SetTimer(parent_, timerId_, USER_TIMER_MINIMUM, nullptr);
  std::array<bool, 3> filtered{};
  // Noted before open_ and the results are cleared, since Filtering reads both and would then say
  // false for each tab.
  for (Tab tab : {Tab::Clip, Tab::Text, Tab::Graphic}) filtered[static_cast<int>(tab)] = Filtering(tab);
  open_ = false;
  for (TabResult& result : results_) result = TabResult{};
  SetWindowTextW(field_, L"");  // its EN_CHANGE finds the field closed
  ShowWindow(field_, SW_HIDE);
  ShowWindow(count_, SW_HIDE);
  SendMessageW(parent_, WM_SIZE, 0, 0);
  // The filter is off by now, so these lists fill whole. Tabs that were not filtered already show
  // all their rows and are left alone.
  for (Tab tab : {Tab::Clip, Tab::Text, Tab::Graphic}) {
    if (filtered[static_cast<int>(tab)]) views_.SyncListBox(tab);
  }
  SetFocus(views_.CurrentListBox());
  if (onResultShown) onResultShown();
}

std::wstring ListSearch::FieldText() const {
  // One extra character for the terminator; the resize below then cuts the string to what was
  // really copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(field_)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(field_, text.data(), static_cast<int>(text.size()))));
  return text;
}

bool ListSearch::Filtering(Tab tab) const {
  const TabResult& result = ResultOf(tab);
  return open_ && result.valid && !result.query.Empty();
}

// Answers are found by the folded copy, not by index, so they stay right when rows move.
bool ListSearch::Shown(Tab tab, int index) {
  TabResult& result = ResultOf(tab);
  if (tab == Tab::Graphic) return result.query.MatchesTitle(graphicItems_.Record(index).Title);
  const TClipRec& rec = views_.TextListOf(tab).Record(index);
  if (rec.Folded) {
    const auto known = result.decided.find(rec.Folded);
    if (known != result.decided.end()) return known->second;
  }
  // A text that came after the search (a capture, an edit) is decided now, once.
  const bool found = result.query.MatchesText(rec);
  result.decided.emplace(rec.Folded, found);
  return found;
}

void ListSearch::ListChanged(Tab tab) {
  // finishing_ is set while Finish refills the list box, so a call that comes from there starts
  // nothing. Graphic results keep no decided texts.
  if (finishing_ || tab == Tab::Graphic) return;
  FoldAhead();
  // Records may have gone: the search under way holds them, so it starts again over the list
  // as it is now, and a result forgets the folded copies of texts no longer in the list.
  if (run_ && runTab_ == tab) {
    // With false no earlier answer is used to skip a text. The old result stays in force until the
    // new search finishes.
    Start(false);
    return;
  }
  TabResult& result = ResultOf(tab);
  if (!result.valid || result.decided.empty()) return;
  const TextList& list = views_.TextListOf(tab);
  // If B is deleted from A, B, C, only the answers for A and C are carried over, and the result
  // lets go of B's folded copy.
  std::unordered_map<std::shared_ptr<const FoldedText>, bool> kept;
  for (int i = 0; i < list.Count(); ++i) {
    const auto known = result.decided.find(list.Record(i).Folded);
    if (known != result.decided.end()) kept.insert(*known);
  }
  result.decided = std::move(kept);
}

std::vector<std::pair<std::size_t, std::size_t>> ListSearch::MatchedParts(Tab tab,
                                                                          std::u16string_view row) const {
  if (!Filtering(tab)) return {};
  return ResultOf(tab).query.MatchedParts(row);
}

void ListSearch::OnFieldChange() {
  if (!open_) return;
  Start(true);
}

void ListSearch::OnTabChanged() {
  if (!open_) return;
  Cancel();
  const Tab tab = views_.ActiveTab();
  // The result still fits the text in the field, so the tab shows it without a new search.
  if (ResultOf(tab).valid && ResultOf(tab).text == FieldText()) {
    ShowCount();
    if (foldAhead_) SetTimer(parent_, timerId_, USER_TIMER_MINIMUM, nullptr);
    return;
  }
  Start(true);
}

// Leaves foldAhead_ alone but stops its timer too; a caller that starts no search must set the
// timer again if folding is pending.
void ListSearch::Cancel() {
  run_.reset();
  KillTimer(parent_, timerId_);
}

void ListSearch::Start(bool mayNarrow) {
  Cancel();
  const Tab tab = views_.ActiveTab();
  const std::wstring text = FieldText();
  SearchQuery query(U16Of(text), Cp932Codec());
  TabResult& result = ResultOf(tab);
  if (query.Empty() || tab == Tab::Graphic) {
    // Titles are a few short lines: they are searched as the list box fills.
    const bool wasFiltering = Filtering(tab);
    // An empty query is stored as valid too, so OnTabChanged recognises it. The list box is
    // refilled if a filter was on before or is on now; otherwise its rows cannot differ.
    result = TabResult{text, std::move(query), true, {}};
    if (wasFiltering || Filtering(tab)) views_.SyncListBox(tab);
    ShowCount();
    if (onResultShown) onResultShown();
    return;
  }
  const TextList& list = views_.TextListOf(tab);
  std::vector<const TClipRec*> candidates;
  candidates.reserve(static_cast<std::size_t>(list.Count()));
  // Has to be worked out before query is moved into the run. When the new query narrows the last
  // one, texts already turned down are skipped; those found or not yet decided are searched.
  const bool narrow = mayNarrow && result.valid && query.Narrows(result.query);
  for (int i = 0; i < list.Count(); ++i) {
    const TClipRec& rec = list.Record(i);
    if (narrow && rec.Folded) {
      const auto known = result.decided.find(rec.Folded);
      if (known != result.decided.end() && !known->second) continue;
    }
    candidates.push_back(&rec);
  }
  // The run holds plain pointers to the records, so a change of the list must restart it, as
  // ListChanged does.
  run_ = std::make_unique<SearchRun>(std::move(query), std::move(candidates));
  runTab_ = tab;
  runText_ = text;
  // The first slices run at once, so a short list can be filtered within the keystroke itself.
  Continue();
}

void ListSearch::FoldAhead() {
  std::vector<const TClipRec*> texts;
  for (const TextList* list : {&clipItems_, &textItems_}) {
    for (int i = 0; i < list->Count(); ++i) {
      if (!list->Record(i).Folded) texts.push_back(&list->Record(i));
    }
  }
  // Replaces an earlier run, whose pointers may be to records that have since gone.
  foldAhead_ = texts.empty() ? nullptr : std::make_unique<SearchRun>(SearchRun::FoldAll(std::move(texts)));
  // During a search no timer is set here: Continue sets it after Finish if folding is still
  // pending.
  if (foldAhead_ && !run_) SetTimer(parent_, timerId_, USER_TIMER_MINIMUM, nullptr);
}

void ListSearch::Continue() {
  // A search goes before folding, as the user waits for it.
  SearchRun* run = run_ ? run_.get() : foldAhead_.get();
  if (!run) return;
  const double start = Now();
  bool done = false;
  // At least one slice is done per call, so the work advances even while input keeps waiting.
  do {
    done = run->Step(kSliceBytes);
  } while (!done && !InputWaits() && Now() - start < kLongestRunSeconds);
  if (!done) {
    SetTimer(parent_, timerId_, USER_TIMER_MINIMUM, nullptr);
  } else if (run_) {
    Finish();
    if (foldAhead_) SetTimer(parent_, timerId_, USER_TIMER_MINIMUM, nullptr);
  } else {
    foldAhead_.reset();
  }
}

void ListSearch::OnTimer() {
  // A Windows timer repeats; stopped here, it fires again only if Continue finds work left.
  KillTimer(parent_, timerId_);
  Continue();
}

void ListSearch::Finish() {
  // Moved out first, so that no search counts as under way while the list box and the window are
  // updated, yet the found records stay available to the end.
  std::unique_ptr<SearchRun> run = std::move(run_);
  TabResult& result = ResultOf(runTab_);
  result.text = runText_;
  result.query = run->Query();
  result.valid = true;
  result.decided.clear();
  // Every text of the list is decided: found, or passed over by this search or the one it narrowed.
  const std::vector<const TClipRec*>& found = run->Found();
  const TextList& list = views_.TextListOf(runTab_);
  for (int i = 0; i < list.Count(); ++i) {
    const TClipRec& rec = list.Record(i);
    if (!rec.Folded) continue;
    // Found records are compared by address, which holds because the run was made from this same
    // list. Texts the narrowing skipped are not among them and so are stored as false again.
    result.decided.emplace(rec.Folded, std::find(found.begin(), found.end(), &rec) != found.end());
  }
  finishing_ = true;
  // The result must be complete by now, since the list box is filled through this filter.
  // ShowCount comes after it because it counts the rows shown.
  views_.SyncListBox(runTab_);
  finishing_ = false;
  ShowCount();
  if (onResultShown) onResultShown();
}

void ListSearch::ShowCount() {
  const Tab tab = views_.ActiveTab();
  // 12 rows shown give "12件"; without a filter the count is blank.
  const std::string count =
      Filtering(tab) ? std::to_string(views_.ShownRows(tab).size()) + "件" : std::string();
  SetWindowTextW(count_, Wide(count).c_str());
}

}  // namespace mirvane::win
