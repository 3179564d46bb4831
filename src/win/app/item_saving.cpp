// The save commands of the main window.
#include "app/item_saving.h"

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "core/history/clip_list.h"
#include "ui/text.h"
#include "ui/window.h"

namespace mirvane::win {

// Routes the save commands by id to three handlers, which pick the list of the active tab and pass
// it to the saver. An empty list ends a handler quietly, yet the command still counts as taken.
// Single text saves use the text in the preview control rather than the list, so the preview has
// to match the selection first.
bool ItemSaving::OnCommand(int id) {
  switch (id) {
    case kToMainSave:
    case kMnuSelFileOut:
    case kMnuGraSelFOut:
      ToMainSaveClick();
      return true;
    case kMnuAllSelFileOut:
      mnuAllSelFileOutClick();
      return true;
    case kMnuContiFileOut:
      mnuContiFileOutClick(0);
      return true;
    case kMnuGFOutBmp:
      mnuContiFileOutClick(1);
      return true;
    case kMnuGFOutEmf:
      mnuContiFileOutClick(2);
      return true;
    default:
      return false;
  }
}

void ItemSaving::ToMainSaveClick() {
  ListViews& views = form_.Views();
  if (views.CurrentCount() == 0) return;
  if (form_.ActiveTab() == Tab::Graphic) {
    const int current = form_.GraphicItems().Current();
    // Current() can be negative even though the list has items; nothing is saved then.
    if (current >= 0) saver_.SavePictureAs(form_.hwnd(), form_.settings(), form_.GraphicItems(), current);
    return;
  }
  // What the preview shows is what is saved: the selected entries, joined.
  saver_.SaveTextAs(form_.hwnd(), form_.settings(), TextFileBytes(CaptureWide(GetWideText(views.Memo()))));
}

void ItemSaving::mnuAllSelFileOutClick() {
  ListViews& views = form_.Views();
  const Tab tab = form_.ActiveTab();
  if (views.CurrentCount() == 0 || tab == Tab::Graphic) return;
  // The order matters: entries are marked in the list, copied to the list box, then read from
  // there into the preview, whose text is saved. Without the middle steps the file would hold the
  // earlier selection. The entries stay selected afterwards.
  SelectAllItems(views.TextListOf(tab), true);
  form_.SyncListBox(tab);
  // Re-reads the list box, now all selected, into the preview.
  form_.lstClipClick();
  saver_.SaveTextAs(form_.hwnd(), form_.settings(), TextFileBytes(CaptureWide(GetWideText(views.Memo()))));
}

// The tag counts only on the graphic tab, where 1 picks the bitmaps; on a text tab its list is
// saved whatever the tag.
void ItemSaving::mnuContiFileOutClick(int tag) {
  ListViews& views = form_.Views();
  const Tab tab = form_.ActiveTab();
  if (views.CurrentCount() == 0) return;
  if (tab != Tab::Graphic) {
    saver_.SaveTextSeries(form_.hwnd(), form_.settings(), views.TextListOf(tab));
  } else if (tag == 1) {
    saver_.SaveBitmapSeries(form_.hwnd(), form_.settings(), form_.GraphicItems());
  } else {
    saver_.SaveMetafileSeries(form_.hwnd(), form_.settings(), form_.GraphicItems());
  }
}

}  // namespace mirvane::win
