// Forms and the application object: the main window's life, its message map, the message loop and the
// application's error box.
#pragma once
#include "Controls.h"
#include "ErrorBox.h"
#include "Handlers.h"
#include "Handles.h"
#include "WndProc.h"
#include <functional>
#include <vector>

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// A top-level window laid out from 96-DPI design values, scaled to the screen's resolution.
class TForm : public TWinControl, public TControlParent, public TWindowTarget {
  public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;
    const wchar_t* ClassName() const override { return L"TForm"; }

    // Client size in design pixels; call before the window is created.
    void SetDesignClientSize(int Width, int Height);
    int DesignClientWidth() const override { return FDesignClientWidth; }
    int DesignClientHeight() const override { return FDesignClientHeight; }
    // Scales a 96-DPI design value to the window's resolution.
    int Scale(int DesignValue) const override { return MulDiv(DesignValue, FPixelsPerInch, 96); }
    int PixelsPerInch() const { return FPixelsPerInch; }
    HFONT Font() const { return FFont.get(); }

    bool Visible() const;
    void Show();
    void Hide();
    void Close();
    void BringToFront();
    // Back from minimised or maximised to its normal size.
    void Restore();
    TWindowState WindowState() const;

    // Routes one window message to a handler of the form (the message map of a form class).
    // A later handler for the same message replaces the earlier one.
    void SetMessageHandler(UINT Msg, TMessageHandler Handler) { FMessageMap.Set(Msg, std::move(Handler)); }

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TCloseEvent OnClose;
    TNotifyEvent OnResize;

    // Creates the window and its controls (hidden), then runs OnCreate.
    void CreateWindowAndControls();
    // A message the loop took from the queue, before the dialog manager and the dispatch: a control of the
    // form's that it is for sees it first. True when a handler used it up.
    bool PreviewMessage(const MSG& Message);
    HWND ParentHandle() const override { return FHandle; }
    void AddControl(TChildControl* Control) override { FControls.push_back(Control); }
    int NextControlId() override { return FNextControlId++; }

  protected:
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void WindowDestroyed() noexcept override { FHandle = nullptr; }

  private:
    void CreateFont();
    // Lays the form out again for a new resolution; Suggested is the window rectangle the system proposes.
    void ChangeScale(int NewPixelsPerInch, const RECT* Suggested);
    // Wholly on one monitor: the desktop's centre where that lies within one monitor's work area, otherwise
    // the centre of the primary monitor's (Placement::FirstPlace).
    void PlaceOnOneMonitor();
    void ApplyAnchors();
    void OrderTabStops();
    // The child control a notification is about, if it is one of this form's.
    TChildControl* NotifyingControl(UINT Msg, WPARAM WParam, LPARAM LParam) const;

    int FDesignClientWidth = 0;
    int FDesignClientHeight = 0;
    int FPixelsPerInch = 96;
    bool FShownBefore = false;
    bool FCreated = false;
    TUniqueFont FFont;
    std::vector<TChildControl*> FControls;
    TMessageMap FMessageMap;
    int FNextControlId = 100;
};

class TApplication : public TComponent {
  public:
    TApplication();
    ~TApplication() override;
    const wchar_t* ClassName() const override { return L"TApplication"; }

    // The process's start: libraries from the system folder only, then the common controls and the icons.
    void Initialize();
    String Title;
    HICON Icon() const { return FIcon; }
    HICON SmallIcon() const { return FSmallIcon; }
    TForm* MainForm() const { return FMainForm; }

    // Creates a form owned by the application; the first one becomes the main form.
    template <class T> void CreateForm(T*& Reference) {
        T* form = new T(this);
        Reference = form;
        if (!FMainForm)
            FMainForm = form;
        form->CreateWindowAndControls();
    }

    // Shows the main form and dispatches messages until Terminate.
    void Run();
    // Dispatches the messages waiting in the queue as the loop of Run does, and returns when none is left.
    void ProcessMessages();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Shows the error box for the exception being handled (call inside a catch block).
    void HandleException() noexcept;
    // Shows the error box, or queues the report behind the box that is open.
    void ShowException(const String& Message) noexcept;

  private:
    void HandleMessage(MSG& Message);
    HICON FIcon = nullptr; // shared resource icons: the system frees them with the module
    HICON FSmallIcon = nullptr;
    TForm* FMainForm = nullptr;
    bool FTerminated = false;
    TErrorBox FErrorBox;
};

extern TApplication* Application;
