#pragma once
// The four single pages the session shows itself: welcome, mail, later and
// thank-you. Each runs its dialog modally, owned by `owner`, with the run's
// ProductConfig as its only parameter, changes no record, and returns the
// identifier of the button that ended it, or -1 when it could not run (no
// configuration given, or the dialog could not be created).
#include "platform/dialog.h"
#include "records/product_config.h"

// Dialog templates of the pages.
constexpr int kWelcomeDialog = 128;
constexpr int kMailDialog = 113;
constexpr int kLaterDialog = 120;
constexpr int kRegisteredDialog = 107;

// Buttons of the welcome and mail pages.
constexpr int kIdRegisterElectronically = 446;
constexpr int kIdRegisterByMail = 427;

// 446 "&Register Electronically", 427 "Register By &Mail", 2 "C&ancel" (also
// the close box), or -1.
int ShowWelcomePage(DialogHandle owner, const ProductConfig* config);
// 1 "&OK" (also the close box), 412 "<< &Back", or -1.
int ShowMailPage(DialogHandle owner, const ProductConfig* config);
// 1 or -1.
int ShowLaterPage(DialogHandle owner, const ProductConfig* config);
// 1 or -1.
int ShowRegisteredPage(DialogHandle owner, const ProductConfig* config);

bool WelcomePageProc(DialogHandle dialog, const DialogMessage& message);
bool MailPageProc(DialogHandle dialog, const DialogMessage& message);
bool LaterPageProc(DialogHandle dialog, const DialogMessage& message);
bool RegisteredPageProc(DialogHandle dialog, const DialogMessage& message);
