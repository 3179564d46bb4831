// The preview text's accessible object: the system's object for the window, answering for a read-only edit.
#include "ui/text_view_accessible.h"

#include <oleacc.h>

#include <string>

namespace mirvane::win {

namespace {

// The window itself is named as a VT_I4 holding CHILDID_SELF, which is 0. Any other variant, such
// as VT_I4 with 3 or a VT_DISPATCH, fails the test and its question goes to the system object.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// Everything not about the role, the state or the value is the system object's answer. The
// text is read from the window at each question, never kept: a client may hold the object
// after the view is gone.
class ViewAccessible final : public IAccessible {
 public:
  // Takes over the caller's reference to standard without an AddRef; the destructor gives it back.
  ViewAccessible(HWND view, IAccessible* standard) : view_(view), standard_(standard) {}
  ViewAccessible(const ViewAccessible&) = delete;
  ViewAccessible& operator=(const ViewAccessible&) = delete;

  // All three interfaces get the same pointer, so a client comparing IUnknown pointers sees one
  // object. Other interfaces are refused here rather than asked of the system object, and *out is
  // nulled then, as COM requires.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because refs_ no longer exists once delete has run.
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return standard_->GetTypeInfoCount(n); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override {
    return standard_->GetTypeInfo(i, l, t);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* names, UINT n, LCID l, DISPID* ids) override {
    return standard_->GetIDsOfNames(r, names, n, l, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v,
                                   EXCEPINFO* e, UINT* a) override {
    return standard_->Invoke(id, r, l, f, p, v, e, a);
  }

  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!IsSelf(child)) return standard_->get_accRole(child, role);
    if (!role) return E_POINTER;
    // The caller's variant is an out parameter and may hold garbage; VariantInit sets it up
    // without trying to free what was there.
    VariantInit(role);
    role->vt = VT_I4;
    role->lVal = ROLE_SYSTEM_TEXT;
    return S_OK;
  }
  // The system object answers first, so its own flags, such as focus, stay and the read-only bit
  // is only added. The window's style is read at each call, so the answer follows ES_READONLY as
  // the view sets or clears it.
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    const HRESULT hr = standard_->get_accState(child, state);
    // Read-only unless the view edits a text itself.
    if (SUCCEEDED(hr) && IsSelf(child) && state->vt == VT_I4 &&
        (GetWindowLongPtrW(view_, GWL_STYLE) & ES_READONLY))
      state->lVal |= STATE_SYSTEM_READONLY;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (!IsSelf(child)) return standard_->get_accValue(child, value);
    if (!value) return E_POINTER;
    *value = nullptr;
    // Messages to a destroyed window return 0, so without this test a dead view would be reported
    // as an empty text with S_OK.
    if (!IsWindow(view_)) return E_FAIL;
    const LRESULT length = SendMessageW(view_, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // The size passed counts the terminator and the result does not: for 5 units the buffer is 6
    // and got is 5. The string is cut to got, so a text that became shorter since the length was
    // asked leaves no trailing nulls.
    const LRESULT got = SendMessageW(view_, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    *value = SysAllocStringLen(text.data(), static_cast<UINT>(got));
    // An empty text still gives an allocated BSTR of length 0, so null here means only that the
    // allocation failed.
    return *value ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override { return standard_->get_accParent(p); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* n) override { return standard_->get_accChildCount(n); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** p) override {
    return standard_->get_accChild(c, p);
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT c, BSTR* s) override { return standard_->get_accName(c, s); }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT c, BSTR* s) override {
    return standard_->get_accDescription(c, s);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* s) override { return standard_->get_accHelp(c, s); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* f, VARIANT c, LONG* t) override {
    return standard_->get_accHelpTopic(f, c, t);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* s) override {
    return standard_->get_accKeyboardShortcut(c, s);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* v) override { return standard_->get_accFocus(v); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* v) override { return standard_->get_accSelection(v); }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* s) override {
    return standard_->get_accDefaultAction(c, s);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG f, VARIANT c) override { return standard_->accSelect(f, c); }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h, VARIANT c) override {
    return standard_->accLocation(x, y, w, h, c);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG d, VARIANT s, VARIANT* e) override {
    return standard_->accNavigate(d, s, e);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* v) override {
    return standard_->accHitTest(x, y, v);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override {
    return standard_->accDoDefaultAction(c);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR s) override { return standard_->put_accName(c, s); }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_ACCESSDENIED; }  // read-only

 private:
  // Private, so the object can't live on the stack or be deleted from outside; Release is the one
  // way to end it.
  ~ViewAccessible() { standard_->Release(); }

  // Starts at 1 for the creator, which drops that reference after handing the object out.
  LONG refs_ = 1;
  // Not owned, and may name a window already destroyed.
  HWND view_;
  IAccessible* standard_;
};

}  // namespace

LRESULT TextViewAccessibleObject(HWND view, WPARAM wp, LPARAM lp) {
  // Object ids are signed 32-bit values and OBJID_CLIENT is negative. The cast makes the
  // comparison hold in 64-bit builds even if lp arrives with its upper half zero.
  if (static_cast<LONG>(lp) != OBJID_CLIENT) return DefWindowProcW(view, WM_GETOBJECT, wp, lp);
  IAccessible* standard = nullptr;
  if (FAILED(CreateStdAccessibleObject(view, OBJID_CLIENT, __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&standard))))
    return 0;
  auto* object = new ViewAccessible(view, standard);
  // The result encodes the object for the client and must go back unchanged as the answer to
  // WM_GETOBJECT.
  const LRESULT result = LresultFromObject(__uuidof(IAccessible), wp, object);
  // LresultFromObject takes the references it needs. If it failed, this Release deletes the object
  // and with it the reference to the system's.
  object->Release();
  return result;
}

}  // namespace mirvane::win
