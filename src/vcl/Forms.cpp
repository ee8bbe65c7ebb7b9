// The form window and the application object's message loop and error box.
#include "Forms.h"
#include "DynCalls.h"
#include "ErrorText.h"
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

TForm::TForm(TComponent* AOwner) : TComponent(AOwner) {}

TForm::~TForm() {
    if (FHandle) {
        ::DestroyWindow(FHandle);
        for (TWinControl* c : FControls)
            c->FHandle = nullptr;
    }
}

String TForm::Caption() const {
    return WindowCaption(FHandle, FCaption);
}

void TForm::SetCaption(const String& Value) {
    SetWindowCaption(FHandle, FCaption, Value);
}

void TForm::SetDesignClientSize(int Width, int Height) {
    FDesignClientWidth = Width;
    FDesignClientHeight = Height;
}

int TForm::ClientWidth() const {
    RECT r{};
    ::GetClientRect(FHandle, &r);
    return r.right;
}

int TForm::ClientHeight() const {
    RECT r{};
    ::GetClientRect(FHandle, &r);
    return r.bottom;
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
    if (!wnd)
        throw Exception(L"Error creating window");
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
    for (TWinControl* c : FControls)
        c->CreateHandle(FFont.get());
    OrderTabStops();
    // A per-monitor aware window lives at its monitor's resolution, which may differ from the primary
    // screen's.
    if (int dpi = WindowPixelsPerInch(FHandle); dpi != FPixelsPerInch)
        ChangeScale(dpi, nullptr);
    FCreated = true;
    if (OnCreate)
        CallGuarded([this] { OnCreate(this); });
}

void TForm::OrderTabStops() {
    // The dialog manager tabs in z-order: put the focusable controls in tab order, the rest after them.
    std::vector<TWinControl*> order(FControls);
    std::stable_sort(order.begin(), order.end(), [](TWinControl* a, TWinControl* b) {
        int ka = a->TabStop ? a->TabOrder : INT_MAX, kb = b->TabStop ? b->TabOrder : INT_MAX;
        return ka < kb;
    });
    HWND after = HWND_TOP;
    for (TWinControl* c : order) {
        ::SetWindowPos(c->FHandle, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = c->FHandle;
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
    for (TWinControl* c : FControls)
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

void TForm::PlaceAtDesktopCentre() {
    RECT r;
    ::GetWindowRect(FHandle, &r);
    int vx = ::GetSystemMetrics(SM_XVIRTUALSCREEN), vy = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    int vw = ::GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = std::max(vx, vx + (vw - w) / 2), y = std::max(vy, vy + (vh - h) / 2);
    ::SetWindowPos(FHandle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Show() {
    if (!FShownBefore) {
        FShownBefore = true;
        PlaceAtDesktopCentre();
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
    for (TWinControl* c : FControls)
        if (defer)
            c->AnchorTo(client.right, client.bottom, defer);
    if (defer)
        ::EndDeferWindowPos(defer);
}

TWinControl* TForm::ControlOf(HWND Child) const {
    if (!Child || ::GetParent(Child) != FHandle)
        return nullptr;
    auto* control = reinterpret_cast<TWinControl*>(::GetWindowLongPtrW(Child, GWLP_USERDATA));
    return std::find(FControls.begin(), FControls.end(), control) != FControls.end() ? control : nullptr;
}

void TForm::SetMessageHandler(UINT Msg, TMessageHandler Handler) {
    for (auto& [msg, handler] : FMessageHandlers)
        if (msg == Msg) {
            handler = std::move(Handler);
            return;
        }
    FMessageHandlers.emplace_back(Msg, std::move(Handler));
}

LRESULT TForm::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    for (const auto& [msg, handler] : FMessageHandlers)
        if (msg == Msg) {
            // A copy runs: the handler may set handlers itself, which can move the list's entries.
            const TMessageHandler run = handler;
            TMessage message{Msg, WParam, LParam, 0};
            run(message);
            return message.Result;
        }
    LRESULT result = 0;
    switch (Msg) {
    case WM_COMMAND:
        if (TWinControl* c = ControlOf(reinterpret_cast<HWND>(LParam));
            c && c->Reflect(Msg, WParam, LParam, result))
            return result;
        return 0; // IDOK/IDCANCEL from the dialog manager have no meaning here
    case WM_DRAWITEM:
        if (TWinControl* c = ControlOf(reinterpret_cast<DRAWITEMSTRUCT*>(LParam)->hwndItem);
            c && c->Reflect(Msg, WParam, LParam, result))
            return TRUE;
        break;
    case WM_MEASUREITEM:
        if (TWinControl* c =
                ControlOf(::GetDlgItem(Wnd, int(reinterpret_cast<MEASUREITEMSTRUCT*>(LParam)->CtlID)));
            c && c->Reflect(Msg, WParam, LParam, result))
            return TRUE;
        break;
    case WM_DELETEITEM:
        if (TWinControl* c = ControlOf(reinterpret_cast<DELETEITEMSTRUCT*>(LParam)->hwndItem);
            c && c->Reflect(Msg, WParam, LParam, result))
            return TRUE;
        break;
    case WM_CONTEXTMENU:
        if (TWinControl* c = ControlOf(reinterpret_cast<HWND>(WParam));
            c && c->Reflect(Msg, WParam, LParam, result))
            return result;
        break;
    case WM_SHOWWINDOW:
        // Sent before the window appears on screen, so the show handler runs while the window is still
        // hidden.
        if (WParam && LParam == 0 && FCreated && OnShow)
            CallGuarded([this] { OnShow(this); });
        break;
    case WM_SIZE:
        if (FCreated) {
            if (WParam != SIZE_MINIMIZED)
                ApplyAnchors();
            if (OnResize)
                OnResize(this);
        }
        return 0;
    case WM_DPICHANGED:
        ChangeScale(HIWORD(WParam), reinterpret_cast<const RECT*>(LParam));
        return 0;
    case WM_CLOSE: {
        TCloseAction action = Application->MainForm() == this ? caFree : caHide;
        if (OnClose)
            OnClose(this, action);
        if (action == caNone)
            return 0;
        if (Application->MainForm() == this)
            Application->Terminate();
        else if (action == caHide)
            Hide();
        else if (action == caMinimize)
            ::ShowWindow(Wnd, SW_MINIMIZE);
        return 0;
    }
    }
    return ::DefWindowProcW(Wnd, Msg, WParam, LParam);
}

TApplication::TApplication() : TComponent(nullptr) {
    Application = this;
}

TApplication::~TApplication() {
    // Forms and their components go first, while Application still answers their questions.
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    Application = nullptr;
}

void TApplication::Initialize() {
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_STANDARD_CLASSES;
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
    while (!FTerminated && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Tab, arrow keys and mnemonics go to the dialog manager of the form the message is for.
        HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (root && FMainForm && root == FMainForm->Handle() && ::IsDialogMessageW(root, &msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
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
    // Boxes never stack: a report that comes while a box is open (from a handler its loop ran) waits for it
    // to close. A report the same as one open or waiting adds nothing, which also keeps a paint handler that
    // fails on every paint from queueing boxes without end.
    try {
        if (Message == FShownError ||
            std::find(FPendingErrors.begin(), FPendingErrors.end(), Message) != FPendingErrors.end())
            return;
        FPendingErrors.push_back(Message);
    } catch (...) {
        return;
    }
    if (FShowingError)
        return;
    FShowingError = true;
    while (!FPendingErrors.empty()) {
        try {
            FShownError = std::move(FPendingErrors.front());
            FPendingErrors.erase(FPendingErrors.begin());
            String text = ErrorBoxText(FShownError);
            HWND owner = FMainForm ? FMainForm->Handle() : nullptr;
            // The box's loop runs any handler of ours until it is dismissed.
            ::MessageBoxW(owner, text.c_str(), Title.c_str(), MB_OK | MB_ICONERROR);
        } catch (...) {
        }
    }
    FShownError.clear();
    FShowingError = false;
}
