// kerv_preview: shows one dialog of the program, or one of its message boxes,
// with the desktop backend, run by the page's own dialog procedure on a
// sample product (the demo's "Starfall Harbor") and a sample user.
//
//   kerv_preview --list              every name it can show, one a line
//   kerv_preview NAME                shows it until it is closed
//   kerv_preview NAME OUT.png        captures it into OUT.png and ends
//
// NAME is a template number, optionally with a variant ("102-germany"), or
// message-zip, message-postal, message-phone, message-email: the messages
// of the address checks, raised by the checks themselves on a bad value.
// Dialogs whose procedures live with the transmission (103, 105, 106, 117,
// 118, 123, 124) show their template with the texts the program puts in.
// Capturing needs ImageMagick's "import".
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/single_pages.h"
#include "forms/field_checks.h"
#include "forms/form_pages.h"
#include "forms/form_sequence.h"
#include "forms/page_support.h"
#include "platform/dialog.h"
#include "platform/gui/gui_backend.h"
#include "platform/text.h"
#include "platform/user_interface.h"
#include "records/product_config.h"
#include "records/session_records.h"
#include "records/survey_answers.h"
#include "resources/strings.h"

extern char** environ;

namespace {

constexpr double kCaptureDelaySeconds = 0.4;
// Ends the program when the captured window has not closed by then.
constexpr double kCloseGraceSeconds = 5.0;
constexpr double kWakeUpSeconds = 0.01;

// ---------------------------------------------------------------------------
// Sample records.

struct Samples {
  ProductConfig config{};
  UserInfo user{};
  SurveyAnswers answers{};
  FormPageContext form{};
  SurveyPageContext survey{};
};

template <size_t N>
void Set(char (&field)[N], const char* value) {
  CopyTextBounded(field, N, value);
}

void FillConfig(ProductConfig* config) {
  Set(config->productName, "Starfall Harbor");
  Set(config->productParent, "Lanternfish Games Collection");
  Set(config->productFamily, "Harbor Games");
  Set(config->companyName, "Lanternfish Games");
  Set(config->registrationUrl, "http://127.0.0.1:8080/cgi-bin/ipreg.exe");
  Set(config->freeMapUrl, "https://www.openstreetmap.org/");
  Set(config->onlineServiceName, "Lanternfish Online");
  Set(config->offer1, "Register now and receive the Lighthouse map pack.");
  Set(config->offer2, "Registered players hear first about new Harbor Games.");
  Set(config->programGroupName, "Lanternfish Games");
  Set(config->programIconName, "Starfall Harbor Registration");
  Set(config->insistOnEmail, "1");
}

// A person in the United States, every field given.
void FillUnitedStatesUser(UserInfo* user) {
  Set(user->firstName, "Jane");
  Set(user->middleInitial, "Q");
  Set(user->lastName, "Doe");
  Set(user->company, "Harborview Books");
  Set(user->address, "1200 Lighthouse Road");
  Set(user->address2, "Suite 4");
  Set(user->city, "Portland");
  Set(user->state, "OR");
  Set(user->zipCode, "97201-1234");
  Set(user->phone, "503-555-0142");
  Set(user->phoneExtension, "12");
  Set(user->useDialoutPrefix, "0");
  Set(user->email, "jane.doe@example.com");
  Set(user->country, "USA");
  Set(user->gender, "FEMALE");
  Set(user->addressType, "HOME");
  Set(user->phoneType, "HOME");
  Set(user->productUse, "PERSONAL");
}

// A person in Germany: the Region box instead of the state list.
void FillGermanUser(UserInfo* user) {
  FillUnitedStatesUser(user);
  Set(user->firstName, "Jonas");
  Set(user->middleInitial, "");
  Set(user->lastName, "Becker");
  Set(user->company, "");
  Set(user->address, "Hafenstrasse 12");
  Set(user->address2, "");
  Set(user->city, "Hamburg");
  Set(user->state, "Hamburg");
  Set(user->zipCode, "20095");
  Set(user->phone, "040 5550142");
  Set(user->phoneExtension, "");
  Set(user->email, "jonas.becker@example.de");
  Set(user->country, "DEU");
  Set(user->gender, "MALE");
  Set(user->addressType, "WORK");
  Set(user->phoneType, "WORK");
  Set(user->productUse, "BUSINESS");
}

// The short address page only shows while a field is missing: the city and
// the zip code are.
void FillIncompleteUser(UserInfo* user) {
  FillUnitedStatesUser(user);
  Set(user->city, "");
  Set(user->zipCode, "");
}

// ---------------------------------------------------------------------------
// Dialogs still without their procedure: the template, with the texts the
// program puts into it.

struct TemplateFill {
  int dialogId;
  int controlId;
  int stringId;  // 0: the control is emptied
};

constexpr TemplateFill kTemplateFills[] = {
    {103, 401, 511},                 // status line while dialling
    {105, 402, 0},                   // last status text: none before the first status arrives
    {106, 402, 0},   {123, 401, 0},  // status line before the Internet library reports
    {124, 209, 508},
};

const ProductConfig* g_templateConfig = nullptr;
// The template dialog being shown, which the capture ends itself: the status
// windows have no close box.
DialogHandle g_templateDialog = nullptr;

bool TemplateProc(DialogHandle dialog, const DialogMessage& message) {
  if (message.kind == kDialogInit) {
    g_templateDialog = dialog;
    FormatCaption(dialog, g_templateConfig->productName);
    const int id = GetDialogTemplateId(dialog);
    for (const TemplateFill& fill : kTemplateFills) {
      if (fill.dialogId != id) continue;
      char text[256] = "";
      if (fill.stringId != 0) LoadStringResource(fill.stringId, text, sizeof text);
      SetItemText(dialog, fill.controlId, text);
    }
    return true;
  }
  if (message.kind == kDialogCommand && message.notification == kNotifyClicked) {
    return EndDialog(dialog, message.controlId);
  }
  if (message.kind == kDialogClose) return EndDialog(dialog, kIdCancel);
  return false;
}

// ---------------------------------------------------------------------------
// What can be shown.

enum class SampleUser { kUnitedStates, kGermany, kIncomplete };

struct DialogShot {
  const char* name;
  int templateId;
  DialogProc proc;
  enum { kConfig, kForm, kSurvey, kNone } param;
  SampleUser user;
};

constexpr DialogShot kDialogShots[] = {
    {"101", 101, ShortAddressPageProc, DialogShot::kForm, SampleUser::kIncomplete},
    {"102", 102, UserInfoPageProc, DialogShot::kForm, SampleUser::kUnitedStates},
    {"102-germany", 102, UserInfoPageProc, DialogShot::kForm, SampleUser::kGermany},
    {"103", 103, TemplateProc, DialogShot::kNone, SampleUser::kUnitedStates},
    {"105", 105, TemplateProc, DialogShot::kNone, SampleUser::kUnitedStates},
    {"106", 106, TemplateProc, DialogShot::kNone, SampleUser::kUnitedStates},
    {"107", kRegisteredDialog, RegisteredPageProc, DialogShot::kConfig, SampleUser::kUnitedStates},
    {"113", kMailDialog, MailPageProc, DialogShot::kConfig, SampleUser::kUnitedStates},
    {"114", 114, EmailPageProc, DialogShot::kForm, SampleUser::kUnitedStates},
    {"115", 115, AllFieldsRequiredProc, DialogShot::kNone, SampleUser::kUnitedStates},
    {"116", 116, NoEmailConfirmProc, DialogShot::kNone, SampleUser::kUnitedStates},
    {"117", 117, TemplateProc, DialogShot::kNone, SampleUser::kUnitedStates},
    {"118", 118, TemplateProc, DialogShot::kNone, SampleUser::kUnitedStates},
    {"120", kLaterDialog, LaterPageProc, DialogShot::kConfig, SampleUser::kUnitedStates},
    {"123", 123, TemplateProc, DialogShot::kNone, SampleUser::kUnitedStates},
    {"124", 124, TemplateProc, DialogShot::kNone, SampleUser::kUnitedStates},
    {"125", 125, SurveyPage1Proc, DialogShot::kSurvey, SampleUser::kUnitedStates},
    {"126", 126, SurveyPage2Proc, DialogShot::kSurvey, SampleUser::kUnitedStates},
    {"127", 127, SurveyPage3Proc, DialogShot::kSurvey, SampleUser::kUnitedStates},
    {"128", kWelcomeDialog, WelcomePageProc, DialogShot::kConfig, SampleUser::kUnitedStates},
};

// Each message is raised by its check on a value it refuses.
struct MessageShot {
  const char* name;
  const char* country;
  const char* zipCode;
  const char* phone;
  const char* email;
};

constexpr MessageShot kMessageShots[] = {
    {"message-zip", "USA", "9720", "", ""},
    {"message-postal", "CAN", "V6W 1C", "", ""},
    {"message-phone", "USA", "", "555-0142", ""},
    {"message-email", "USA", "", "", "jane.doe"},
};

void RaiseMessage(const MessageShot& shot) {
  UserInfo user{};
  Set(user.country, shot.country);
  Set(user.zipCode, shot.zipCode);
  Set(user.phone, shot.phone);
  Set(user.email, shot.email);
  int offending = 0;
  CheckZipOrPostalCode(nullptr, &user);
  CheckPhoneNumber(nullptr, &user);
  CheckEmailAddresses(nullptr, &user, &offending);
}

// ---------------------------------------------------------------------------
// Capture.

const char* g_capturePath = nullptr;
int g_captureStatus = 2;
void GiveUp(void*) {
  std::_Exit(g_captureStatus);
}

// Runs the program of argv[0]; returns 0 when it succeeded, else 2.
int Run(const char* const* argv) {
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    std::fprintf(stderr, "kerv_preview: cannot run %s\n", argv[0]);
    return 2;
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 2;
}

// Captures `window` into the capture file, under a title bar that shows its
// caption: the X server of the screenshots has no window manager to draw one.
int Import(Fl_Window* window) {
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(fl_xid(window)));
  XSync(fl_display, False);
  const char* capture[] = {"import", "-window", id, g_capturePath, nullptr};
  if (Run(capture) != 0) return 2;
  const int textSize = FL_NORMAL_SIZE;
  char bar[32];
  char size[16];
  char offset[32];
  std::snprintf(bar, sizeof bar, "0x%d", textSize * 2);
  std::snprintf(size, sizeof size, "%d", textSize);
  std::snprintf(offset, sizeof offset, "+%d+%d", textSize / 2, textSize / 2);
  // ImageMagick reads "%" in the text as an escape.
  std::string caption;
  for (const char* at = window->label() != nullptr ? window->label() : ""; *at != '\0'; ++at) {
    caption += *at;
    if (*at == '%') caption += '%';
  }
  // A window without colour is captured as grey; the bar needs colour.
  const char* titled[] = {
      "convert",   g_capturePath, "-set",        "colorspace",    "sRGB",        "-background",
      "#2b4f81",   "-gravity",    "North",       "-splice",       bar,           "-fill",
      "white",     "-font",       "DejaVu-Sans", "-pointsize",    size,          "-gravity",
      "NorthWest", "-annotate",   offset,        caption.c_str(), g_capturePath, nullptr};
  return Run(titled);
}

void WakeUp(void*) {}

// Captures the window on top, then ends its modal run: a page and a message
// box through the close box, as a person would, so that the page's procedure
// answers as it always does; a template dialog by ending it, with an Escape
// to hand its run an action to wake up to.
void Capture(void*) {
  Fl_Window* window = Fl::first_window();
  if (window == nullptr) std::_Exit(2);
  g_captureStatus = Import(window);
  if (g_templateDialog != nullptr) {
    EndDialog(g_templateDialog, kIdCancel);
    Fl::e_keysym = FL_Escape;
    Fl::e_state = 0;
    Fl::handle(FL_KEYBOARD, window);
  } else {
    Fl::handle(FL_CLOSE, window);
  }
  // The event loop runs this timer from its wait; the short one below makes
  // it return, so the run sees its closing at once.
  Fl::add_timeout(kWakeUpSeconds, WakeUp);
  Fl::add_timeout(kCloseGraceSeconds, GiveUp);
}

void List() {
  for (const DialogShot& shot : kDialogShots) std::printf("%s\n", shot.name);
  for (const MessageShot& shot : kMessageShots) std::printf("%s\n", shot.name);
}

// Shows `name`; false when there is no such name or it could not be shown.
bool Show(const char* name, Samples* samples) {
  for (const MessageShot& shot : kMessageShots) {
    if (std::strcmp(name, shot.name) == 0) {
      RaiseMessage(shot);
      return true;
    }
  }
  for (const DialogShot& shot : kDialogShots) {
    if (std::strcmp(name, shot.name) != 0) continue;
    switch (shot.user) {
      case SampleUser::kUnitedStates:
        FillUnitedStatesUser(&samples->user);
        break;
      case SampleUser::kGermany:
        FillGermanUser(&samples->user);
        break;
      case SampleUser::kIncomplete:
        FillIncompleteUser(&samples->user);
        break;
    }
    void* param = nullptr;
    if (shot.param == DialogShot::kConfig) param = &samples->config;
    if (shot.param == DialogShot::kForm) param = &samples->form;
    if (shot.param == DialogShot::kSurvey) param = &samples->survey;
    return DialogBoxParam(shot.templateId, nullptr, shot.proc, param) != -1;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    List();
    return 0;
  }
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: kerv_preview --list | NAME [OUT.png]\n");
    return 2;
  }
  static Samples samples;
  FillConfig(&samples.config);
  samples.form = {&samples.config, &samples.user};
  samples.survey = {&samples.answers, &samples.config};
  g_templateConfig = &samples.config;

  RegisterGuiBackend(MakeGuiBackend);
  if (InitUserInterface() != UserInterfaceKind::kGui) {
    std::fprintf(stderr, "kerv_preview: no display\n");
    return 2;
  }
  if (argc == 3) {
    g_capturePath = argv[2];
    Fl::add_timeout(kCaptureDelaySeconds, Capture);
  }
  const bool shown = Show(argv[1], &samples);
  ShutdownUserInterface();
  if (!shown) {
    std::fprintf(stderr, "kerv_preview: cannot show %s\n", argv[1]);
    return 2;
  }
  return argc == 3 ? g_captureStatus : 0;
}
