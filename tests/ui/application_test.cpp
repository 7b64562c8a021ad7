// The application loop: guarded handlers and the two error reports, EAbort, the loop going on
// after an error, the end of the loop, timers as deadlines, forms owning their designs.

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"
#include "ui/edit.h"
#include "ui/error_text.h"
#include "ui/errors.h"
#include "ui/message_box.h"
#include "ui/speed_button.h"
#include "ui/timer.h"

namespace {

using ui_test::UiFixture;

// What a message box showed.
struct SeenBox {
    std::string caption, text;
    ui::MessageIcon icon;
    // The window the box was modal over, or platform::kNoWindow when it had no owner.
    platform::WindowId owner;
};

// Fixture for the loop tests: a button at (10, 10) and an edit below it that is the active
// control. The input-exhausted hook stands in for a user: each message box that opens is recorded
// and dismissed, so the modal loop can return.
class Loop : public UiFixture {
  protected:
    Loop() {
        button = Add<ui::TSpeedButton>(form, 10, 10, 80, 25);
        edit = Add<ui::TEdit>(form, 10, 50, 120, 21);
        form->SetActiveControl(edit);
        // Every box that opens is noted and closed with Enter.
        app.OnInputExhausted = [this] {
            // Only message forms are recorded. With no modal form, or a modal form of another
            // kind, the hook does nothing.
            auto* box = dynamic_cast<ui::TMessageForm*>(app.ModalForm());
            if (!box) return;
            boxes.push_back(
                {box->Caption(), box->Text(), box->Icon(), backend.modal_owner(box->Handle())});
            // Enter goes to whichever window holds the keyboard, which is the box's. That closes
            // the box and ends its modal loop.
            backend.press_key(backend.focused_window(), platform::VK_RETURN);
        };
    }
    // The point (20, 20) lies inside the button's 80 by 25 area that starts at (10, 10).
    void ClickButton() { Click(20, 20); }

    ui::TSpeedButton* button;
    ui::TEdit* edit;
    std::vector<SeenBox> boxes;
};

TEST_F(Loop, HandlerErrorIsReportedWithTheTitleAsCaptionAndTheRunningFullStopRule) {
    struct Case {
        std::string message, text;
    };
    // A full stop is added after a final letter or "?", but not after "." or ")". An empty message
    // stays empty.
    const Case cases[] = {
        {"Table1: Cannot modify a read-only dataset", "Table1: Cannot modify a read-only dataset."},
        {"engine error (error $2108)", "engine error (error $2108)"},
        {"", ""},
        {"Delete record?", "Delete record?."},
        {"Key violation.", "Key violation."},
    };
    Show();
    for (const auto& c : cases) {
        boxes.clear();
        // Capturing c by reference is fine here because the handler runs inside ClickButton,
        // within the same iteration.
        button->OnClick = [&](ui::TObject*) { throw std::runtime_error(c.message); };
        ClickButton();
        // Exactly one box is expected per throw. It is captioned with the application title, shows
        // the error icon, and is owned by the form's window.
        ASSERT_EQ(boxes.size(), 1u) << c.message;
        EXPECT_EQ(boxes[0].caption, "Eterspis");
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].icon, ui::MessageIcon::Error);
        EXPECT_EQ(boxes[0].owner, Win());
    }
    // A reported error does not end the application.
    EXPECT_FALSE(app.Terminated());
}

TEST_F(Loop, TheLoopGoesOnAfterAnErrorAndWhatTheHandlerChangedStays) {
    // The text set before the throw is not undone when the handler fails.
    button->OnClick = [&](ui::TObject*) {
        edit->SetText("CHANGED");
        throw std::runtime_error("boom");
    };
    Show();
    ClickButton();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(edit->Text(), "CHANGED");
    EXPECT_EQ(backend.focused_window(), Win());  // the window has the keyboard back
    // End then "!" shows that the edit still receives keys after the box has closed.
    Key(platform::VK_END);
    Type("!");
    EXPECT_EQ(edit->Text(), "CHANGED!");
}

TEST_F(Loop, EAbortIsSilent) {
    int clicks = 0;
    // Abort raises the silent exception. The handler runs on both clicks, yet no box ever opens.
    button->OnClick = [&](ui::TObject*) {
        ++clicks;
        ui::Abort();
    };
    Show();
    ClickButton();
    ClickButton();
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(boxes.empty());
}

// A control whose painting fails while `fail` is set.
class FailingPaint : public ui::TControl {
  public:
    using ui::TControl::TControl;
    // While set, every paint throws.
    bool fail = false;

  protected:
    void Paint(gfx::Canvas&) override {
        if (fail) throw std::runtime_error("Cannot draw");
    }
};

TEST_F(Loop, AFailingPaintIsReportedOnceAndTheLoopGoesOn) {
    auto* c = Add<FailingPaint>(form, 200, 200, 20, 20);
    Show();
    c->fail = true;
    // Invalidate and then Run make the control repaint, and the repaint throws. The failing paint
    // stays set through Type("a"), yet only one box appears. The "a" still reaches the edit, as
    // the final "ab" shows.
    c->Invalidate();
    Run();
    Type("a");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot draw.");
    c->fail = false;
    Type("b");
    EXPECT_EQ(edit->Text(), "ab");
}

TEST_F(Loop, AnErrorEndsTheMouseCaptureAndTheHolderCancelsItsMode) {
    // The press fails in the mouse-down handler. The button must then not be left pressed or
    // holding the capture.
    button->OnMouseDown = [](ui::TObject*, ui::TMouseButton, ui::TShiftState, int, int) {
        throw std::runtime_error("refused");
    };
    int clicks = 0;
    button->OnClick = [&](ui::TObject*) { ++clicks; };
    Show();
    backend.mouse_down(Win(), 20, 20);
    Run();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(form->Capture(), nullptr);
    backend.mouse_up(Win(), 20, 20);
    Run();
    EXPECT_EQ(clicks, 0);  // the press was cancelled, so its release clicks nothing
}

TEST_F(Loop, ClosingTheMainFormOrAQuitRequestEndsTheLoop) {
    bool may_close = false;
    // The first close is refused because may_close is false. The second is allowed.
    form->OnCloseQuery = [&](ui::TObject*, bool& can) { can = may_close; };
    Show();
    backend.request_close(Win());
    Run();
    EXPECT_FALSE(app.Terminated());
    may_close = true;
    backend.request_close(Win());
    // The typed text is queued behind the accepted close, so app.Run() returns before reaching it.
    // It stays in the queue as the single event counted below.
    backend.type_text(Win(), "x");  // never handled: the loop has ended
    app.Run();
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(backend.queued_events(), 1u);
}

TEST(LoopQuit, QuitRequestFromThePlatformEndsTheLoop) {
    platform::HeadlessBackend backend;
    // No fixture here: a bare application with one form. A quit requested before Run is enough to
    // end the loop.
    ui::TApplication app(backend, "eterspis");
    app.CreateForm<ui::TForm>();
    backend.request_quit();
    app.Run();
    EXPECT_TRUE(app.Terminated());
}

TEST_F(Loop, TimersExpireAtTheirDeadlinesAndAnErrorInOneIsReported) {
    auto* timer = new ui::TTimer(form);
    timer->SetInterval(400);
    std::vector<int> expiries;  // milliseconds since start
    int elapsed = 0;
    timer->OnTimer = [&](ui::TObject*) {
        expiries.push_back(elapsed);
        // Each expiry sets the next deadline 100 ms after itself. Trace: 399 ms gives nothing, 400
        // fires, 499 nothing, 500 fires, 600 fires (the third, which throws), and 700 fires again.
        timer->SetInterval(100);  // the auto-repeat rhythm: 400 ms, then every 100 ms
        if (expiries.size() == 3) throw std::runtime_error("repeat failed");
    };
    Show();
    // Steps of 399 and then 1 show that nothing fires a millisecond early.
    for (int step : {399, 1, 99, 1, 100, 100}) {
        backend.advance_clock(std::chrono::milliseconds(step));
        elapsed += step;
        Run();
    }
    // The expiry at 700 shows that the timer keeps running after the failed third one.
    EXPECT_EQ(expiries, (std::vector<int>{400, 500, 600, 700}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "repeat failed.");
    // Once the timer is disabled, a further 1000 ms brings no expiry.
    timer->SetEnabled(false);
    backend.advance_clock(std::chrono::milliseconds(1000));
    Run();
    EXPECT_EQ(expiries.size(), 4u);
}

// A component that notes when the design is complete and when it is destroyed.
class Probe : public ui::TComponent {
  public:
    // Logs "loaded <name>" when its design is complete and "~<name>" when destroyed. With fail
    // set, Loaded throws after logging.
    Probe(ui::TComponent* owner, std::string name, std::vector<std::string>& log, bool fail = false)
        : ui::TComponent(owner), log_(log), fail_(fail) {
        SetName(std::move(name));
    }
    ~Probe() override { log_.push_back("~" + Name()); }

  protected:
    void Loaded() override {
        log_.push_back("loaded " + Name());
        if (fail_) throw std::runtime_error("Table does not exist");
    }

  private:
    std::vector<std::string>& log_;
    bool fail_;
};

// A form whose design holds probes; OnCreate may fail.
class DesignForm : public ui::TForm {
  public:
    // The probes are owned by the form and made in the order Table1, then DataSource1. OnCreate
    // captures log by reference, so the log must outlive the form.
    DesignForm(ui::TComponent* owner, std::vector<std::string>& log, bool fail_loading,
               bool fail_create)
        : ui::TForm(owner) {
        // Only Table1 can fail, so a failed load stops before DataSource1 is loaded.
        new Probe(this, "Table1", log, fail_loading);
        new Probe(this, "DataSource1", log);
        OnCreate = [&log, fail_create](ui::TObject*) {
            log.push_back("create");
            if (fail_create) throw std::runtime_error("FormCreate failed");
        };
    }
};

TEST(FormBuilding, DesignLoadsInOrderThenOnCreateAndComponentsGoNewestFirst) {
    platform::HeadlessBackend backend;
    std::vector<std::string> log;
    {
        ui::TApplication app(backend, "eterspis");
        // The first form made becomes the main form. Its window exists but is not shown.
        auto* form = app.CreateForm<DesignForm>(log, false, false);
        EXPECT_EQ(app.MainForm(), form);
        EXPECT_TRUE(form->HandleAllocated());
        EXPECT_FALSE(backend.visible(form->Handle()));
    }
    // Loaded runs in creation order, then OnCreate. When the application is destroyed at the end
    // of the block, owned components go newest first.
    EXPECT_EQ(log, (std::vector<std::string>{"loaded Table1", "loaded DataSource1", "create",
                                             "~DataSource1", "~Table1"}));
}

TEST(FormBuilding, AFailedDesignDestroysTheFormAndPropagatesButAFailedOnCreateIsReported) {
    platform::HeadlessBackend backend;
    std::vector<std::string> log;
    ui::TApplication app(backend, "eterspis");
    // A failure in Loaded is not reported in a box. It propagates out of CreateForm, and the form
    // is not kept as the main form.
    EXPECT_THROW(app.CreateForm<DesignForm>(log, true, false), std::runtime_error);
    EXPECT_EQ(app.MainForm(), nullptr);
    // Loading stopped at Table1, yet both probes are destroyed, newest first.
    EXPECT_EQ(log, (std::vector<std::string>{"loaded Table1", "~DataSource1", "~Table1"}));

    log.clear();
    std::vector<std::string> texts;
    app.OnInputExhausted = [&] {
        if (auto* box = dynamic_cast<ui::TMessageForm*>(app.ModalForm())) {
            texts.push_back(box->Text());
            backend.press_key(backend.focused_window(), platform::VK_RETURN);
        }
    };
    // A failure in OnCreate is reported in a box instead, and the form stays the main form.
    auto* form = app.CreateForm<DesignForm>(log, false, true);
    EXPECT_EQ(app.MainForm(), form);
    EXPECT_EQ(texts, std::vector<std::string>{"FormCreate failed."});
}

class EngineFailure : public base::Exception {
  public:
    using base::Exception::Exception;
    // The name given here is the one the startup report prints as the exception's class.
    const char* class_name() const noexcept override { return "EDBEngineError"; }
};

TEST(StartupReport, BoxWithoutOwnerCaptionedApplicationErrorWithClassModuleAndMessage) {
    platform::HeadlessBackend backend;
    ui::TApplication app(backend, "eterspis");
    // The box must still be shown without any visible form, and it gets no owner.
    app.CreateForm<ui::TForm>();  // built but never shown
    std::vector<SeenBox> boxes;
    app.OnInputExhausted = [&] {
        if (auto* box = dynamic_cast<ui::TMessageForm*>(app.ModalForm())) {
            boxes.push_back(
                {box->Caption(), box->Text(), box->Icon(), backend.modal_owner(box->Handle())});
            EXPECT_TRUE(backend.visible(box->Handle()));
            backend.press_key(backend.focused_window(), platform::VK_RETURN);
        }
    };
    const std::string message =
        "An error occurred while attempting to initialize the engine (error $2108)";
    try {
        throw EngineFailure(message);
    } catch (const std::exception& e) {
        ui::ShowStartupError(app, e);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Application Error");
    EXPECT_EQ(boxes[0].icon, ui::MessageIcon::Error);
    EXPECT_EQ(boxes[0].owner, platform::kNoWindow);
    const std::string head =
        "Exception EDBEngineError in module " + ui::program_file_name() + " at ";
    ASSERT_EQ(boxes[0].text.substr(0, head.size()), head);
    const std::string tail = ".\n" + message + ".";
    // Checks there is room for the 8-character address before the tail is cut out, so substr
    // cannot start past the end.
    ASSERT_GE(boxes[0].text.size(), head.size() + 8 + tail.size());
    EXPECT_EQ(boxes[0].text.substr(head.size() + 8), tail);
    // The address must be 8 upper-case hexadecimal digits and not all zeros.
    const std::string address = boxes[0].text.substr(head.size(), 8);
    EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos) << address;
    EXPECT_NE(address, "00000000");
}

}  // namespace
