// The form window and the application object's message loop and error box.
#include "Forms.h"
#include "Placement.h"
#include <vector>
#include "DynCalls.h"
#include <algorithm>
#include <commctrl.h>

TApplication* Application = nullptr;

namespace {
const wchar_t FormClassName[] = L"KestrowForm";

int ScreenPixelsPerInch() {
    TWindowDC dc(nullptr);
    return dc.Get() ? ::GetDeviceCaps(dc.Get(), LOGPIXELSY) : 96;
}

// The window's own resolution where the system knows one (Windows 10 1607 and later, Wine), else the
// screen's.
int WindowPixelsPerInch(HWND Wnd) {
    UINT dpi = dyn::GetDpiForWindow(Wnd);
    return dpi ? int(dpi) : ScreenPixelsPerInch();
}

RECT OuterRectForClient(int Width, int Height, HWND Wnd) {
    RECT outer{0, 0, Width, Height};
    ::AdjustWindowRectEx(&outer, DWORD(::GetWindowLongW(Wnd, GWL_STYLE)), FALSE,
                         DWORD(::GetWindowLongW(Wnd, GWL_EXSTYLE)));
    return outer;
}
} // namespace

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {}

TForm::~TForm() {
    if (FHandle) {
        // The controls' tooltips are owned by this window and would go with it, behind their objects' backs.
        for (TChildControl* c : FControls)
            c->RetireHint();
        ::DestroyWindow(FHandle);
        // The children's windows went with it.
        for (TChildControl* c : FControls)
            c->HandleDestroyed();
    }
}

void TForm::SetDesignClientSize(int Width, int Height) {
    FDesignClientWidth = Width;
    FDesignClientHeight = Height;
}

void TForm::CreateWindowAndControls() {
    FPixelsPerInch = ScreenPixelsPerInch();
    RegisterTrampolineClass(FormClassName, ::GetSysColorBrush(COLOR_BTNFACE), Application->Icon(),
                            Application->SmallIcon());
    CreateFont();

    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
    RECT outer{0, 0, Scale(FDesignClientWidth), Scale(FDesignClientHeight)};
    ::AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    HWND wnd = ::CreateWindowExW(exStyle, FormClassName, FCaption.c_str(), style, 0, 0,
                                 outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), static_cast<TWindowTarget*>(this));
    if (!wnd) {
        // user32's formatter: no formatting library comes in for one message.
        wchar_t text[64];
        ::wsprintfW(text, L"Error creating window (error %lu)", ::GetLastError());
        throw Exception(text);
    }
    FHandle = wnd;
    // A frame drawn by the window manager may not end up with the exact client size asked for: correct it.
    RECT client;
    ::GetClientRect(FHandle, &client);
    int dw = Scale(FDesignClientWidth) - client.right, dh = Scale(FDesignClientHeight) - client.bottom;
    if (dw || dh) {
        RECT r;
        ::GetWindowRect(FHandle, &r);
        ::SetWindowPos(FHandle, nullptr, 0, 0, r.right - r.left + dw, r.bottom - r.top + dh,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (TChildControl* c : FControls)
        c->CreateHandle(FFont.get());
    OrderTabStops();
    // A per-monitor aware window lives at its monitor's resolution, which may differ from the primary
    // screen's.
    if (int dpi = WindowPixelsPerInch(FHandle); dpi != FPixelsPerInch)
        ChangeScale(dpi, nullptr);
    FCreated = true;
    // Guarded: no window procedure, and so no barrier, is below this call, and the form exists either way.
    if (OnCreate)
        CallGuarded([this] { OnCreate(this); });
}

void TForm::OrderTabStops() {
    // The dialog manager tabs in z-order: put the focusable controls in tab order, the rest after them.
    // A form has a handful of controls: an insertion sort keeps equal keys in creation order without the
    // merge machinery std::stable_sort links in.
    auto key = [](const TChildControl* c) { return c->TabStop ? c->TabOrder : INT_MAX; };
    std::vector<TChildControl*> order(FControls);
    for (size_t i = 1; i < order.size(); ++i)
        for (size_t j = i; j > 0 && key(order[j]) < key(order[j - 1]); --j)
            std::swap(order[j], order[j - 1]);
    HWND after = HWND_TOP;
    for (TChildControl* c : order) {
        ::SetWindowPos(c->Handle(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = c->Handle();
    }
}

void TForm::CreateFont() {
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(8, FPixelsPerInch, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    wcscpy(lf.lfFaceName, L"Tahoma");
    FFont.reset(::CreateFontIndirectW(&lf));
}

void TForm::ChangeScale(int NewPixelsPerInch, const RECT* Suggested) {
    int old = FPixelsPerInch;
    FPixelsPerInch = NewPixelsPerInch;
    // The controls take the new font before the old one goes.
    TUniqueFont oldFont(FFont.release());
    CreateFont();
    for (TChildControl* c : FControls)
        c->ChangeScale(old, NewPixelsPerInch, FFont.get());
    if (Suggested) {
        ::SetWindowPos(FHandle, nullptr, Suggested->left, Suggested->top, Suggested->right - Suggested->left,
                       Suggested->bottom - Suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        // Before the first showing: the design client size at the new resolution.
        RECT outer = OuterRectForClient(Scale(FDesignClientWidth), Scale(FDesignClientHeight), FHandle);
        ::SetWindowPos(FHandle, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ApplyAnchors();
    ::InvalidateRect(FHandle, nullptr, TRUE);
}

bool TForm::Visible() const {
    return FHandle && ::IsWindowVisible(FHandle);
}

namespace {
BOOL CALLBACK CollectMonitor(HMONITOR Monitor, HDC, LPRECT, LPARAM Context) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(Monitor, &info)) {
        const auto rect = [](const RECT& R) { return Placement::TRect{R.left, R.top, R.right, R.bottom}; };
        reinterpret_cast<std::vector<Placement::TMonitor>*>(Context)->push_back(
            {rect(info.rcMonitor), rect(info.rcWork), (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    }
    return TRUE;
}
} // namespace

void TForm::PlaceOnOneMonitor() {
    RECT r;
    ::GetWindowRect(FHandle, &r);
    const int vx = ::GetSystemMetrics(SM_XVIRTUALSCREEN), vy = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    const Placement::TRect desktop{vx, vy, vx + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                   vy + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    std::vector<Placement::TMonitor> monitors;
    ::EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    const Placement::TPoint at = Placement::FirstPlace(r.right - r.left, r.bottom - r.top, desktop, monitors);
    ::SetWindowPos(FHandle, nullptr, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Show() {
    if (!FShownBefore) {
        FShownBefore = true;
        PlaceOnOneMonitor();
    }
    ::ShowWindow(FHandle, SW_SHOW);
    BringToFront();
}

void TForm::Hide() {
    ::ShowWindow(FHandle, SW_HIDE);
}

void TForm::Close() {
    ::SendMessageW(FHandle, WM_CLOSE, 0, 0);
}

void TForm::BringToFront() {
    ::SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(FHandle);
}

void TForm::Restore() {
    ::ShowWindow(FHandle, SW_RESTORE);
}

TWindowState TForm::WindowState() const {
    if (::IsIconic(FHandle))
        return wsMinimized;
    if (::IsZoomed(FHandle))
        return wsMaximized;
    return wsNormal;
}

void TForm::ApplyAnchors() {
    RECT client;
    ::GetClientRect(FHandle, &client);
    HDWP defer = ::BeginDeferWindowPos(int(FControls.size()));
    for (TChildControl* c : FControls)
        if (defer)
            c->AnchorTo(client.right, client.bottom, defer);
    if (defer)
        ::EndDeferWindowPos(defer);
}

TChildControl* TForm::NotifyingControl(UINT Msg, WPARAM WParam, LPARAM LParam) const {
    HWND child = nullptr;
    switch (Msg) {
    case WM_COMMAND:
        child = reinterpret_cast<HWND>(LParam);
        break;
    case WM_DRAWITEM:
        child = reinterpret_cast<DRAWITEMSTRUCT*>(LParam)->hwndItem;
        break;
    case WM_MEASUREITEM: {
        // A variable-height list asks for every line it adds, so this is found without asking the system
        // (GetDlgItem lists the children through the window server under Wine).
        const int id = int(reinterpret_cast<MEASUREITEMSTRUCT*>(LParam)->CtlID);
        for (TChildControl* c : FControls)
            if (c->Id() == id && c->Handle())
                return c;
        return nullptr;
    }
    case WM_DELETEITEM:
        child = reinterpret_cast<DELETEITEMSTRUCT*>(LParam)->hwndItem;
        break;
    case WM_CONTEXTMENU:
        child = reinterpret_cast<HWND>(WParam);
        break;
    case WM_NOTIFY: {
        // A control's tooltip is no child window: its notices are for the control that owns it.
        const HWND from = reinterpret_cast<const NMHDR*>(LParam)->hwndFrom;
        for (TChildControl* c : FControls)
            if (from && c->HintHandle() == from)
                return c;
        return nullptr;
    }
    default:
        return nullptr;
    }
    if (!child || ::GetParent(child) != FHandle)
        return nullptr;
    // Only a window of one of this form's controls is taken at its GWLP_USERDATA's word.
    auto* control = reinterpret_cast<TChildControl*>(::GetWindowLongPtrW(child, GWLP_USERDATA));
    return std::find(FControls.begin(), FControls.end(), control) != FControls.end() ? control : nullptr;
}

bool TForm::PreviewMessage(const MSG& Message) {
    const bool input = (Message.message >= WM_KEYFIRST && Message.message <= WM_KEYLAST) ||
                       (Message.message >= WM_MOUSEFIRST && Message.message <= WM_MOUSELAST);
    if (!input)
        return false;
    const auto control = std::find_if(FControls.begin(), FControls.end(),
                                      [&](const TChildControl* c) { return c->Handle() == Message.hwnd; });
    if (control == FControls.end())
        return false;
    // Guarded: the loop, not a window procedure, runs this, so no barrier lies below it; a failed handler
    // leaves the message to the dialog manager and the control.
    bool usedUp = false;
    CallGuarded([&] { usedUp = (*control)->PreviewMessage(Message); });
    return usedUp;
}

LRESULT TForm::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (TMessage message{Msg, WParam, LParam, 0}; FMessageMap.Dispatch(message))
        return message.Result;
    if (TChildControl* c = NotifyingControl(Msg, WParam, LParam)) {
        LRESULT result = 0;
        if (c->Reflect(Msg, WParam, LParam, result))
            return result;
    }
    switch (Msg) {
    case WM_COMMAND:
        return 0; // IDOK/IDCANCEL from the dialog manager have no meaning here
    case WM_SHOWWINDOW:
        // Sent before the window appears on screen, so the show handler runs while the window is still
        // hidden. Guarded: the window shows whether or not the handler fails.
        if (WParam && LParam == 0 && FCreated && OnShow)
            CallGuarded([this] { OnShow(this); });
        break;
    case WM_SIZE:
        if (FCreated) {
            if (WParam != SIZE_MINIMIZED)
                ApplyAnchors();
            // Unguarded: nothing follows it, and the trampoline's barrier answers 0 for a failure as this
            // does.
            if (OnResize)
                OnResize(this);
        }
        return 0;
    case CM_RETIREHINT:
        // Looked up by its window among the form's controls: the control may have gone since the post.
        for (TChildControl* c : FControls)
            if (c->Handle() && c->Handle() == reinterpret_cast<HWND>(WParam))
                c->RetireHint();
        return 0;
    case WM_DPICHANGED:
        ChangeScale(HIWORD(WParam), reinterpret_cast<const RECT*>(LParam));
        return 0;
    case WM_CLOSE: {
        TCloseAction action = Application->MainForm() == this ? caFree : caHide;
        // Unguarded on purpose: a close handler that fails leaves the window open, as the barrier stops the
        // message before the action is taken.
        if (OnClose)
            OnClose(this, action);
        if (action == caNone)
            return 0;
        if (Application->MainForm() == this)
            Application->Terminate();
        else if (action == caHide)
            Hide();
        return 0;
    }
    }
    return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
}

TApplication::TApplication() : TComponent(nullptr) {
    Application = this;
    SetExceptionHook([]() noexcept {
        if (Application)
            Application->HandleException();
    });
}

TApplication::~TApplication() {
    // Forms and their components go first, while Application still answers their questions.
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    SetExceptionHook(nullptr);
    Application = nullptr;
}

void TApplication::Initialize() {
    dyn::UseSystemLibrariesOnly();
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    // The tab classes include the tooltip's.
    icc.dwICC = ICC_STANDARD_CLASSES | ICC_TAB_CLASSES;
    ::InitCommonControlsEx(&icc);
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    FIcon = static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                            ::GetSystemMetrics(SM_CYICON), LR_SHARED));
    FSmallIcon =
        static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                        ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (!FIcon)
        FIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
}

void TApplication::Run() {
    if (FMainForm)
        CallGuarded([this] { FMainForm->Show(); });
    MSG msg;
    while (!FTerminated && ::GetMessageW(&msg, nullptr, 0, 0) > 0)
        HandleMessage(msg);
}

void TApplication::ProcessMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            FTerminated = true;
            continue;
        }
        HandleMessage(msg);
    }
}

void TApplication::HandleMessage(MSG& Message) {
    // Only the keyboard and the mouse concern the main form's controls and its dialog manager; anything else
    // (a hot key's notice, a timer, posted work) is dispatched without asking which window it is on, which
    // costs a question to the window server under Wine.
    const bool input = (Message.message >= WM_KEYFIRST && Message.message <= WM_KEYLAST) ||
                       (Message.message >= WM_MOUSEFIRST && Message.message <= WM_MOUSELAST);
    HWND root = input && Message.hwnd ? ::GetAncestor(Message.hwnd, GA_ROOT) : nullptr;
    if (!root || !FMainForm || root != FMainForm->Handle()) {
        ::TranslateMessage(&Message);
        ::DispatchMessageW(&Message);
        return;
    }
    // The control's own events first: Enter, say, would otherwise go to the dialog manager, which makes it
    // a command of the form's.
    if (FMainForm->PreviewMessage(Message))
        return;
    // Tab, arrow keys and mnemonics go to the dialog manager of the form the message is for.
    if (::IsDialogMessageW(root, &Message))
        return;
    ::TranslateMessage(&Message);
    ::DispatchMessageW(&Message);
}

void TApplication::Terminate() {
    if (!FTerminated) {
        FTerminated = true;
        ::PostQuitMessage(0);
    }
}

void TApplication::HandleException() noexcept {
    try {
        throw;
    } catch (const Exception& e) {
        ShowException(e.Message());
    } catch (const std::exception& e) {
        ShowException(Utf8ToString(e.what()));
    } catch (...) {
        ShowException(L"Unknown error");
    }
}

void TApplication::ShowException(const String& Message) noexcept {
    FErrorBox.Show(Message, FMainForm ? FMainForm->Handle() : nullptr, Title);
}
