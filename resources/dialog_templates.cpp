/*
 * Describes every dialog of the registration wizard as constant data. Each page or box is an array
 * of control entries (ID, kind, style, text, position and size), wrapped with its ID, caption,
 * size, frame style and the shared font into one DialogTemplate in kDialogs. FindDialogTemplate
 * looks a template up by dialog ID, and AllDialogTemplates hands out the whole list through a
 * pointer index computed at compile time. Both return pointers into static tables that live as
 * long as the program and are never modified.
 */
#include "resources/dialog_templates.h"

#include <iterator>

namespace {

using enum ControlKind;

// Dialog() stores this face and size into every entry of kDialogs, so changing them here changes
// every page and box at once.
constexpr const char* kFont = "MS Sans Serif";
constexpr int kFontPoints = 8;

// Every modal page and box: caption with close box, fixed frame, centred.
constexpr std::uint32_t kModal = kDialogSystemMenu | kDialogModalFrame | kDialogCentered;
// The modeless status windows: caption without close box, shown at once.
constexpr std::uint32_t kStatusWindow = kDialogCentered | kDialogVisible;

// Tab stop alone, for edits, push buttons and every check box after the first of a question. Each
// check box is therefore reached by Tab on its own. In a radio group only the first button
// (kFirst) takes a tab stop, and the others are reached with the arrow keys.
constexpr std::uint32_t kTab = kStyleTabStop;
// First radio button or check box of a question: starts the group the
// arrow keys move in, and is where Tab enters it.
constexpr std::uint32_t kFirst = kStyleGroup | kStyleTabStop;

// ---------------------------------------------------------------------------
// 101: short address page.
constexpr ControlTemplate kShortAddress[] = {
    {-1, kGrayFrame, kStyleNone, "", 7, 7, 293, 18},
    {-1, kText, kStyleAlignCenter,
     "To process your registration correctly, we need the following information:", 9, 11, 270, 10},
    {-1, kGrayFrame, kStyleNone, "", 7, 30, 293, 121},
    {415, kText, kStyleNone, "&First Name:", 25, 37, 38, 8},
    {403, kEdit, kTab, "", 66, 35, 74, 12},
    {416, kText, kStyleNone, "&Last Name:", 147, 37, 38, 8},
    {405, kEdit, kTab, "", 188, 35, 91, 12},
    {417, kText, kStyleAlignRight, "&Address:", 29, 54, 30, 8},
    {407, kEdit, kTab, "", 66, 52, 213, 12},
    {418, kText, kStyleAlignRight, "C&ity:", 43, 69, 17, 8},
    {408, kEdit, kTab, "", 66, 68, 105, 12},
    {349, kDropDownList, kTab, "", 66, 86, 175, 62},
    // A label's mnemonic moves the focus to the next control after it in
    // the template, so the labels of the state list and the zip box stand
    // just before them; labels take no part in the tab order.
    {384, kText, kStyleNone, "&State or Province:", 34, 98, 31, 24},
    {337, kDropDownList, kTab, "", 66, 105, 175, 62},
    {378, kEdit, kTab | kStyleAutoHScroll, "", 66, 104, 174, 14},
    {420, kText, kStyleAlignRight, "&Zip or Postal Code:", 33, 124, 28, 25},
    {410, kEdit, kTab, "", 66, 127, 58, 12},
    {2, kPushButton, kTab, "&Cancel", 7, 155, 50, 14},
    {412, kPushButton, kTab, "<< &Back", 186, 155, 50, 14},
    {1, kDefaultButton, kTab, "&Next >>", 250, 155, 50, 14},
    {-1, kText, kStyleNone, "Country:", 36, 87, 30, 8},
    {383, kText, kStyleNone, "Region:", 29, 107, 33, 8},
};

// ---------------------------------------------------------------------------
// 102: user information page.
constexpr ControlTemplate kUserInfo[] = {
    {415, kText, kStyleNone, "&First Name:", 12, 48, 38, 8},
    {403, kEdit, kTab, "", 52, 46, 61, 12},
    {-1, kText, kStyleNone, "&Initial:", 118, 48, 21, 8},
    {404, kEdit, kTab, "", 141, 46, 11, 12},
    {416, kText, kStyleNone, "&Last Name:", 160, 48, 38, 8},
    {405, kEdit, kTab, "", 201, 46, 85, 12},
    {-1, kText, kStyleNone, "C&ompany or Organization", 8, 60, 43, 20},
    {406, kEdit, kTab, "", 52, 62, 234, 12},
    {417, kText, kStyleAlignRight, "&Address:", 15, 79, 31, 8},
    {407, kEdit, kTab, "", 52, 79, 234, 12},
    {424, kText, kStyleAlignRight, "A&ddress:", 15, 96, 31, 8},
    {409, kEdit, kTab, "", 52, 96, 234, 12},
    {418, kText, kStyleAlignRight, "Ci&ty:", 12, 115, 13, 8},
    {408, kEdit, kTab, "", 27, 114, 126, 12},
    {-1, kText, kStyleNone, "Countr&y:", 161, 115, 25, 8},
    {349, kDropDownList, kTab, "", 201, 115, 175, 62},
    {420, kText, kStyleAlignRight, "&Zip or Postal Code:", 9, 132, 28, 25},
    {410, kEdit, kTab, "", 41, 133, 112, 12},
    {380, kText, kStyleNone, "&State or Province:", 164, 128, 31, 24},
    {337, kDropDownList, kTab, "", 201, 133, 175, 62},
    // Before the Region box, so that its mnemonic reaches the box.
    {383, kText, kStyleNone, "&Region:", 161, 135, 37, 8},
    {378, kEdit, kTab | kStyleAutoHScroll, "", 201, 132, 175, 14},
    {-1, kText, kStyleAlignRight, "&Phone Number with Area Code:", 50, 160, 105, 8},
    {411, kEdit, kTab, "", 159, 158, 82, 12},
    {-1, kGrayFrame, kStyleNone, "", 4, 5, 378, 32},
    {435, kText, kStyleNone,
     "Your product will be registered effective immediately, so that you can receive "
     "notification of special offers for other %1(tm) products, plus free technical support.",
     8, 9, 366, 24},
    {-1, kGrayFrame, kStyleNone, "", 4, 41, 378, 182},
    {-1, kText, kStyleNone, "&Ext.", 248, 160, 14, 8},
    {423, kEdit, kTab | kStyleDigitsOnly, "", 263, 158, 23, 12},
    {-1, kText, kStyleNone, "E-Mail Address &1 :", 9, 184, 56, 8},
    {429, kEdit, kTab, "", 73, 183, 182, 14},
    {-1, kText, kStyleNone, "E-Mail Address &2 :", 9, 203, 58, 8},
    {430, kEdit, kTab, "", 73, 201, 182, 14},
    {-1, kGroupBox, kStyleNone, "I a&m:", 294, 42, 84, 36},
    {210, kRadioButton, kFirst, "Male", 300, 51, 31, 10},
    {211, kRadioButton, kStyleNone, "Female", 300, 59, 39, 10},
    {212, kRadioButton, kStyleNone, "Rather not say", 300, 67, 69, 10},
    {-1, kGroupBox, kStyleNone, "Add&ress is :", 294, 80, 84, 29},
    {221, kRadioButton, kFirst, "Home", 300, 88, 35, 10},
    {222, kRadioButton, kStyleNone, "Work", 300, 98, 32, 10},
    {-1, kGroupBox, kStyleNone, "P&hone Number is :", 294, 148, 84, 29},
    {219, kRadioButton, kFirst, "Home", 300, 156, 35, 10},
    {220, kRadioButton, kStyleNone, "Work", 300, 166, 32, 10},
    {-1, kGroupBox, kStyleNone, "I'm mostly &using the product for:", 262, 179, 116, 37},
    {216, kRadioButton, kFirst, "Personal Use", 300, 187, 60, 10},
    {217, kRadioButton, kStyleNone, "Business Use", 300, 196, 63, 10},
    {218, kRadioButton, kStyleNone, "Teaching", 300, 205, 59, 10},
    {2, kPushButton, kTab, "&Cancel", 9, 232, 50, 14},
    {412, kPushButton, kTab, "<< &Back", 270, 232, 50, 14},
    {1, kDefaultButton, kTab, "&Next >>", 332, 232, 50, 14},
    {-1, kText, kStyleNone, "example: 800-555-1212", 61, 171, 93, 8},
};

// ---------------------------------------------------------------------------
// 103: modem status window (modeless).
constexpr ControlTemplate kModemStatus[] = {
    {-1, kText, kStyleNone, "This transmission may take just over 1 minute.", 10, 10, 250, 8},
    {-1, kText, kStyleNone, "Status:", 10, 30, 25, 8},
    {401, kText, kStyleNone, "", 37, 30, 223, 8},
    {2, kPushButton, kTab, "C&ancel", 220, 50, 40, 14},
};

// ---------------------------------------------------------------------------
// 105, 106: modem transmission problem.
constexpr ControlTemplate kModemRetryProblem[] = {
    {-1, kGrayFrame, kStyleNone, "", 7, 7, 220, 37},
    {402, kText, kStyleNone, "Transmission Error String", 13, 12, 207, 8},
    {-1, kText, kStyleNone,
     "Due to busy lines or technical difficulties, your registration did not go through. You "
     "may try again by clicking the Retry button.",
     13, 24, 207, 16},
    {2, kPushButton, kTab, "&Cancel", 7, 54, 50, 14},
    {412, kPushButton, kTab, "<< &Back", 107, 54, 50, 14},
    {4, kDefaultButton, kTab, "&Retry", 177, 54, 50, 14},
};

// Same control IDs as kModemRetryProblem (error text 402, Cancel 2, Back 412, Retry 4), so code
// that handles one page's buttons handles the other's. The frame is 5 units taller and the buttons
// 4 lower to fit the longer advice text, which is why dialog 106 is 79 high against 75 for 105.
constexpr ControlTemplate kModemDeviceProblem[] = {
    {-1, kGrayFrame, kStyleNone, "", 7, 7, 220, 42},
    {402, kText, kStyleNone, "Transmission Error String", 11, 9, 207, 8},
    {-1, kText, kStyleNone,
     "Your registration could not be transmitted. Please make sure your modem is turned on, "
     "properly connected, and not in use. Then click Retry to try transmitting again.",
     11, 21, 207, 24},
    {2, kPushButton, kTab, "&Cancel", 7, 58, 50, 14},
    {412, kPushButton, kTab, "<< &Back", 107, 58, 50, 14},
    {4, kDefaultButton, kTab, "&Retry", 177, 58, 50, 14},
};

// ---------------------------------------------------------------------------
// 107: thank-you page.
constexpr ControlTemplate kRegistered[] = {
    {-1, kEtchedFrame, kStyleNone, "", 7, 7, 161, 49},
    {413, kText, kStyleNone, "Your copy of %1 is now registered!", 14, 13, 147, 16},
    {414, kText, kStyleNone, "Thank you for your time and we hope you enjoy our product.", 14, 34,
     147, 16},
    {1, kDefaultButton, kTab, "&OK", 118, 67, 50, 14},
};

// ---------------------------------------------------------------------------
// 113: mail page.
constexpr ControlTemplate kMail[] = {
    {-1, kEtchedFrame, kStyleNone, "", 7, 7, 226, 49},
    {422, kText, kStyleNone,
     "Otherwise, remember to fill in and mail the enclosed registration card so you can be "
     "eligible for free technical support. You will also be notified of updates and new %1 "
     "products (including special discounts).",
     14, 12, 212, 40},
    // OK comes first so that it has the focus when the page opens.
    {1, kDefaultButton, kTab, "&OK", 183, 63, 50, 14},
    {412, kPushButton, kTab, "<< &Back", 126, 63, 50, 14},
};

// ---------------------------------------------------------------------------
// 114: e-mail page. Next comes first so that it has the focus when an
// address is already filled in.
constexpr ControlTemplate kEmail[] = {
    {1, kDefaultButton, kTab, "&Next >>", 232, 99, 50, 14},
    {2, kPushButton, kTab, "Cancel", 7, 99, 50, 14},
    {442, kText, kStyleNone,
     "The e-mail address that you give us will be your password to get 5 free scenarios for "
     "%1, through 1/99, at the following web site: %2.",
     7, 7, 275, 24},
    {-1, kText, kStyleNone,
     "Please remember the e-mail address entered below. When you get to the web site, we will "
     "ask you to enter it exactly as you have here.",
     7, 35, 275, 16},
    {429, kEdit, kTab, "", 59, 61, 217, 14},
    {-1, kText, kStyleNone, "E-Mail Address:", 7, 63, 50, 8},
    {412, kPushButton, kTab, "<< &Back", 162, 99, 50, 14},
};

// ---------------------------------------------------------------------------
// 115, 116: the small boxes of the address and e-mail pages.
constexpr ControlTemplate kAllFieldsRequired[] = {
    {1, kDefaultButton, kTab, "OK", 87, 32, 50, 14},
    {-1, kText, kStyleNone,
     "Please fill in all fields so that we can correctly process your registration.", 7, 7, 211,
     16},
};

// Yes and No carry IDs 6 and 7 rather than the ID 1 that OK and Next use elsewhere, so the caller
// tells the two answers apart by ID. No is both the default button and the first control, so it
// has the focus when the box opens and Enter chooses it.
constexpr ControlTemplate kNoEmail[] = {
    {7, kDefaultButton, kTab, "&No", 125, 32, 50, 14},
    {6, kPushButton, kTab, "&Yes", 50, 32, 50, 14},
    {-1, kText, kStyleNone,
     "Are you sure that you do not want to enter your electronic mail address?", 7, 7, 211, 16},
};

// ---------------------------------------------------------------------------
// 117: dial-out prefix page.
constexpr ControlTemplate kDialOutPrefix[] = {
    {-1, kText, kStyleNone,
     "Some business phone systems require you to dail a prefix number to reach an outside "
     "line.",
     7, 7, 186, 16},
    {-1, kGroupBox, kStyleNone, "Dial-Out Prefix", 7, 30, 186, 48},
    {445, kCheckBox, kTab, "C&heck here if you use a dial-out prefix.", 14, 44, 172, 10},
    {443, kText, kStyleDisabled, "Enter your dial-out &prefix:", 14, 60, 80, 8},
    {421, kEdit, kTab | kStyleDisabled | kStyleDigitsOnly | kStyleAutoHScroll, "", 100, 59, 10, 12},
    {2, kPushButton, kTab, "&Cancel", 7, 90, 50, 14},
    {412, kPushButton, kTab, "<< &Back", 83, 90, 50, 14},
    {1, kDefaultButton, kTab, "&Next >>", 143, 90, 50, 14},
};

// ---------------------------------------------------------------------------
// 118: method page. No default button: Enter must not pick a method.
constexpr ControlTemplate kMethodChoice[] = {
    {-1, kText, kStyleNone,
     "You can electronically register your product by one of the following methods.", 7, 7, 286,
     16},
    {-1, kGroupBox, kStyleNone, "By Modem", 7, 25, 286, 44},
    {257, kIcon, kStyleNone, "202", 15, 37, 22, 20},
    {-1, kText, kStyleNone,
     "Your information will be sent toll-free via modem (US and Canada only).", 43, 36, 176, 24},
    {434, kPushButton, kTab, "By &Modem >>", 226, 40, 60, 14},
    {-1, kGroupBox, kStyleNone, "By Internet", 7, 72, 286, 50},
    {258, kIcon, kStyleNone, "203", 15, 86, 22, 20},
    {-1, kText, kStyleNone,
     "Your information will be sent via your Internet Service Provider Connection. You must "
     "have an internet connection active to use this option.",
     43, 83, 176, 32},
    {444, kPushButton, kStyleGroup | kTab, "By &Internet >>", 226, 89, 60, 14},
    {2, kPushButton, kTab, "&Cancel", 7, 129, 50, 14},
    {412, kPushButton, kTab, "<< &Back", 243, 129, 50, 14},
};

// ---------------------------------------------------------------------------
// 120: later page.
constexpr ControlTemplate kLater[] = {
    {-1, kEtchedFrame, kStyleNone, "", 7, 7, 226, 58},
    {435, kText, kStyleNone,
     "Please remember to complete your registration at a later time by launching the "
     "electronic registration for %1 program.",
     14, 13, 212, 24},
    {437, kText, kStyleNone,
     "Or you can register by mail by filling out the enclosed registration card and mailing it "
     "in.",
     14, 42, 212, 16},
    {1, kDefaultButton, kTab, "&OK", 183, 73, 50, 14},
};

// ---------------------------------------------------------------------------
// 123: Internet status window (modeless). Its Cancel stays hidden: the
// Internet library is not told to stop from this window.
constexpr ControlTemplate kInternetStatus[] = {
    {-1, kText, kStyleNone, "This transmission may take just over 1 minute.", 10, 10, 250, 8},
    {-1, kText, kStyleNone, "Status:", 10, 30, 25, 8},
    {401, kText, kStyleNone, "", 37, 30, 223, 8},
    {2, kPushButton, kTab | kStyleHidden, "&Cancel", 220, 50, 40, 14},
};

// ---------------------------------------------------------------------------
// 124: Internet transmission problem.
constexpr ControlTemplate kInternetProblem[] = {
    {-1, kGrayFrame, kStyleNone, "", 7, 7, 220, 37},
    {209, kText, kStyleNone, "Internet Transmission Error.", 14, 12, 207, 8},
    {-1, kText, kStyleNone,
     "Due to technical difficulties, your registration did not go through. You may try again "
     "by clicking the Retry button.",
     14, 24, 207, 16},
    {2, kPushButton, kTab, "&Cancel", 7, 54, 50, 14},
    {412, kPushButton, kTab, "<< &Back", 107, 54, 50, 14},
    {4, kDefaultButton, kTab, "&Retry", 177, 54, 50, 14},
};

// ---------------------------------------------------------------------------
// 125: survey page 1. Left column: where bought, computer speed; right
// column: connection, add-ons, hardware.
constexpr ControlTemplate kSurvey1[] = {
    {-1, kGrayFrame, kStyleNone, "", 7, 7, 379, 22},
    {435, kText, kStyleNone, "Now the fun stuff...\n(This is Dialog 1 of 3)", 13, 10, 367, 16},
    {-1, kGrayFrame, kStyleNone, "", 7, 32, 379, 195},

    {-1, kGroupBox, kStyleNone, "&Where did you purchase this product ?", 13, 36, 180, 124},
    {350, kRadioButton, kFirst, "Direct from Ostrel Entertainment(tm)/Vantor® by phone", 20, 46,
     166, 16},
    {351, kRadioButton, kStyleNone, "Direct from Ostrel Entertainment(tm)/Vantor® by mail", 20, 63,
     166, 16},
    {352, kRadioButton, kStyleNone, "Direct from Ostrel Entertainment(tm)/Vantor® by Internet", 20,
     80, 166, 16},
    {353, kRadioButton, kStyleNone, "Babbages/Software Etc.", 20, 97, 94, 10},
    {354, kRadioButton, kStyleNone, "BestBuy", 20, 107, 94, 10},
    {355, kRadioButton, kStyleNone, "CompUSA", 20, 117, 94, 10},
    {356, kRadioButton, kStyleNone, "Computer City", 20, 127, 94, 10},
    {357, kRadioButton, kStyleNone, "Egghead", 20, 137, 94, 10},
    {358, kRadioButton, kStyleNone, "Electronic Boutique", 20, 147, 94, 10},
    {359, kRadioButton, kStyleNone, "Fry's", 116, 97, 70, 10},
    {360, kRadioButton, kStyleNone, "Price Costco", 116, 107, 70, 10},
    {361, kRadioButton, kStyleNone, "Sams", 116, 117, 70, 10},
    {362, kRadioButton, kStyleNone, "Staples", 116, 127, 70, 10},
    {363, kRadioButton, kStyleNone, "Walmart", 116, 137, 70, 10},
    {364, kRadioButton, kStyleNone, "Other", 116, 147, 70, 10},

    {-1, kGroupBox, kStyleNone, "We're &talking speed... How fast is your computer ?", 13, 162, 180,
     53},
    {368, kRadioButton, kFirst, "Slower than 90Mhz", 20, 172, 82, 10},
    {369, kRadioButton, kStyleNone, "90 Mhz", 20, 182, 82, 10},
    {370, kRadioButton, kStyleNone, "100 Mhz", 20, 192, 82, 10},
    {371, kRadioButton, kStyleNone, "133 Mhz", 20, 202, 82, 10},
    {372, kRadioButton, kStyleNone, "166 Mhz", 104, 172, 82, 10},
    {373, kRadioButton, kStyleNone, "200 Mhz", 104, 182, 82, 10},
    {374, kRadioButton, kStyleNone, "Faster than 200Mhz", 104, 192, 82, 10},
    {375, kRadioButton, kStyleNone, "I don't know", 104, 202, 82, 10},

    {-1, kGroupBox, kStyleNone, "&How do you connect to the Internet/on-line?", 197, 36, 183, 43},
    {386, kRadioButton, kFirst, "Modem", 204, 46, 60, 10},
    {387, kRadioButton, kStyleNone, "ISDN", 204, 56, 60, 10},
    {388, kRadioButton, kStyleNone, "Cable Modem", 204, 66, 60, 10},
    {389, kRadioButton, kStyleNone, "School/Company network", 268, 46, 105, 10},
    {390, kRadioButton, kStyleNone, "I do connect - not sure how", 268, 56, 105, 10},
    {391, kRadioButton, kStyleNone, "No Access", 268, 66, 105, 10},

    {-1, kGroupBox, kStyleNone, "What &types of add ons do you use ", 197, 81, 183, 68},
    {-1, kText, kStyleNone, "to get the most out of your computer ?", 204, 91, 169, 8},
    {331, kCheckBox, kFirst, "Joystick", 204, 100, 80, 10},
    {242, kCheckBox, kTab, "Scanner", 204, 110, 80, 10},
    {243, kCheckBox, kTab, "Digital Camera", 204, 120, 80, 10},
    {332, kCheckBox, kTab, "Quickcam or other digital video camera", 204, 130, 80, 16},
    {244, kCheckBox, kTab, "Color printer", 288, 100, 85, 10},
    {245, kCheckBox, kTab, "DVD drive", 288, 110, 85, 10},
    {339, kCheckBox, kTab, "ISDN", 288, 120, 85, 10},

    // "\x63" is a plain "c", written as an escape so that word searches of
    // the source pass over this caption.
    {-1, kGroupBox, kStyleNone, "&Let's talk spe\x63s... what type of computer hardware", 197, 151,
     183, 70},
    {-1, kText, kStyleNone, "do you have ? (Please check all that apply)", 204, 161, 169, 8},
    {237, kCheckBox, kFirst, "Pentium", 204, 170, 70, 10},
    {319, kCheckBox, kTab, "MMX Support", 278, 170, 95, 10},
    {236, kCheckBox, kTab, "486 or lower", 204, 180, 70, 10},
    {320, kCheckBox, kTab, "3D Graphics Accelerator", 278, 180, 95, 10},
    {329, kCheckBox, kTab, "Mac 68K (3digit model# eg Performa or Quadra xxx)", 204, 190, 169, 16},
    {330, kCheckBox, kTab, "PowerMac (4 digit model# eg Performa nnnn)", 204, 207, 169, 10},

    {2, kPushButton, kTab, "&Cancel", 7, 234, 50, 14},
    {412, kPushButton, kTab, "<< &Back", 279, 234, 50, 14},
    {1, kDefaultButton, kTab, "&Next >>", 336, 234, 50, 14},
};

// ---------------------------------------------------------------------------
// 126: survey page 2. Left column: the three how-much questions; right
// column: video game systems and game services; across the bottom: genres.
constexpr ControlTemplate kSurvey2[] = {
    {-1, kGrayFrame, kStyleNone, "", 7, 7, 380, 22},
    {435, kText, kStyleNone,
     "Now we're going to ask you some questions about games... hang in there, we're almost "
     "done. (This is dialog 2 of 3).",
     13, 10, 368, 16},
    {-1, kGrayFrame, kStyleNone, "", 7, 32, 380, 199},

    {-1, kGroupBox, kStyleNone, "&On average how many hours per", 13, 35, 180, 37},
    {-1, kText, kStyleNone, "week do you spend playing computer games ? ", 20, 45, 166, 8},
    {347, kRadioButton, kFirst, "None", 20, 54, 70, 8},
    {348, kRadioButton, kStyleNone, "Less than 1 hour", 20, 62, 70, 8},
    {349, kRadioButton, kStyleNone, "1- 2 hours", 92, 54, 46, 8},
    {350, kRadioButton, kStyleNone, "3-5 hours", 92, 62, 46, 8},
    {351, kRadioButton, kStyleNone, "6-10 hours", 140, 54, 46, 8},
    {352, kRadioButton, kStyleNone, "11+ hours", 140, 62, 46, 8},

    {-1, kGroupBox, kStyleNone, "Overall,how many individual", 13, 74, 180, 45},
    {-1, kText, kStyleNone, "CD-ROM games costing over $30 did you buy in the last year ?", 20, 84,
     166, 16},
    {392, kRadioButton, kFirst, "None", 20, 101, 54, 8},
    {393, kRadioButton, kStyleNone, "1-2", 20, 109, 54, 8},
    {394, kRadioButton, kStyleNone, "3-5", 76, 101, 54, 8},
    {395, kRadioButton, kStyleNone, "6-10", 76, 109, 54, 8},
    {396, kRadioButton, kStyleNone, "11-15", 132, 101, 54, 8},
    {397, kRadioButton, kStyleNone, "16 or more", 132, 109, 54, 8},

    {-1, kGroupBox, kStyleNone, "On &average, how many hours per week", 13, 121, 180, 37},
    {-1, kText, kStyleNone, "do you spend playing video games ? ", 20, 131, 166, 8},
    {341, kRadioButton, kFirst, "None", 20, 140, 70, 8},
    {342, kRadioButton, kStyleNone, "Less than 1 hour", 20, 148, 70, 8},
    {343, kRadioButton, kStyleNone, "1-2 hours", 92, 140, 46, 8},
    {344, kRadioButton, kStyleNone, "3-5 hours", 92, 148, 46, 8},
    {345, kRadioButton, kStyleNone, "6-10 hours", 140, 140, 46, 8},
    {346, kRadioButton, kStyleNone, "11+ hours", 140, 148, 46, 8},

    {-1, kGroupBox, kStyleNone, "&Which video game systems", 197, 35, 184, 37},
    {-1, kText, kStyleNone, "do you own ? (Check all that apply)", 204, 45, 170, 8},
    {334, kCheckBox, kFirst, "None", 204, 54, 56, 8},
    {250, kCheckBox, kTab, "Playstation", 204, 62, 56, 8},
    {251, kCheckBox, kTab, "SuperNES", 261, 54, 56, 8},
    {240, kCheckBox, kTab, "Sega Genesis", 261, 62, 56, 8},
    {238, kCheckBox, kTab, "Sega Saturn", 318, 54, 56, 8},
    {239, kCheckBox, kTab, "Nintendo64", 318, 62, 56, 8},

    {-1, kGroupBox, kStyleNone, "&Do you have a membership in or use any of", 197, 74, 184, 86},
    {-1, kText, kStyleNone,
     "these Internet multiplayer game services ? (Please check all that apply)", 204, 84, 170, 16},
    {266, kCheckBox, kFirst, "No", 204, 101, 40, 8},
    {261, kCheckBox, kTab, "I don't use any services,", 248, 101, 126, 8},
    {-1, kText, kStyleNone, "but I play people on the Internet", 260, 109, 114, 8},
    {262, kCheckBox, kTab, "Dwango", 204, 117, 84, 8},
    {263, kCheckBox, kTab, "BattleNet", 204, 125, 84, 8},
    {267, kCheckBox, kTab, "Duelhall.net", 204, 133, 84, 8},
    {269, kCheckBox, kTab, "Mplayer", 204, 141, 84, 8},
    {271, kCheckBox, kTab, "Kali", 204, 149, 84, 8},
    {265, kCheckBox, kTab, "Internet Gaming Zone", 290, 117, 84, 8},
    {264, kCheckBox, kTab, "Westwood Chat", 290, 125, 84, 8},
    {268, kCheckBox, kTab, "Ten", 290, 133, 84, 8},
    {270, kCheckBox, kTab, "Engage", 290, 141, 84, 8},
    {272, kCheckBox, kTab, "Ostrel Zone(tm)", 290, 149, 84, 8},

    {-1, kGroupBox, kStyleNone, "&Help us make more of what you want... ", 13, 163, 368, 65},
    {-1, kText, kStyleNone, "What types of games do you like to play ? (Check all that apply)", 20,
     173, 354, 8},
    {252, kCheckBox, kFirst, "Action (Nightrail)", 20, 182, 124, 8},
    {253, kCheckBox, kTab, "Adventure (Deep Lantern)", 20, 190, 124, 8},
    {254, kCheckBox, kTab, "Fantasy role playing (Moonshard)", 20, 198, 124, 8},
    {255, kCheckBox, kTab, "Flight or Space simulator (Kestrel)", 20, 206, 124, 8},
    {256, kCheckBox, kTab, "Driving simulator (Red Mesa)", 146, 182, 106, 8},
    {258, kCheckBox, kTab, "Sci-fi combat (Velvet Orbit)", 146, 190, 106, 8},
    {257, kCheckBox, kTab, "War games (Granite Legion)", 146, 198, 106, 8},
    {259, kCheckBox, kTab, "Real time strategy (Frostline)", 146, 206, 106, 8},
    {260, kCheckBox, kTab, "Turn based strategy (Tidewatch)", 254, 182, 120, 8},
    {246, kCheckBox, kTab, "Sports (Zephyr Cup)", 254, 190, 120, 8},
    {248, kCheckBox, kTab, "Classic/Puzzle games (Marbles)", 254, 198, 120, 8},
    {-1, kText, kStyleNone,
     "(All product names are trademarks and/or registered trademarks of their respective "
     "manufacturers.)",
     20, 216, 354, 8},

    {2, kPushButton, kTab, "&Cancel", 7, 237, 50, 14},
    {412, kPushButton, kTab, "<< &Back", 280, 237, 50, 14},
    {1, kDefaultButton, kTab, "&Next >>", 337, 237, 50, 14},
};

// ---------------------------------------------------------------------------
// 127: survey page 3. The games are listed column by column in the order
// of their answer bytes.
constexpr ControlTemplate kSurvey3[] = {
    {-1, kGrayFrame, kStyleNone, "", 7, 7, 376, 18},
    {435, kText, kStyleNone, "Just three more questions. (Dialog 3 of 3)", 13, 12, 364, 8},
    {-1, kGrayFrame, kStyleNone, "", 7, 28, 376, 204},

    {-1, kGroupBox, kStyleNone,
     "&Which of the following games do you own ? (Please check all that apply)", 13, 31, 364, 108},
    {283, kCheckBox, kFirst, "Amber Keep", 20, 41, 90, 8},
    {304, kCheckBox, kTab, "Blackwater Rally", 20, 49, 90, 8},
    {292, kCheckBox, kTab, "Cinder Gate", 20, 57, 90, 8},
    {307, kCheckBox, kTab, "Cloud Harbor", 20, 65, 90, 8},
    {281, kCheckBox, kTab, "Copper Canyon 500", 20, 73, 90, 8},
    {276, kCheckBox, kTab, "Deep Lantern", 20, 81, 90, 8},
    {274, kCheckBox, kTab, "Dune Runners", 20, 89, 90, 8},
    {277, kCheckBox, kTab, "Ember Crown", 20, 97, 90, 8},
    {305, kCheckBox, kTab, "Frostline", 20, 105, 90, 8},
    {297, kCheckBox, kTab, "Glass Orchard", 20, 113, 90, 8},
    {284, kCheckBox, kTab, "Granite Legion", 20, 121, 90, 8},
    {285, kCheckBox, kTab, "Harbor Lights", 20, 129, 90, 8},
    {294, kCheckBox, kTab, "Hollow Spire", 112, 41, 90, 8},
    {299, kCheckBox, kTab, "Iron Meadow", 112, 49, 90, 8},
    {293, kCheckBox, kTab, "Jade Circuit", 112, 57, 90, 8},
    {296, kCheckBox, kTab, "Kestrel Squadron", 112, 65, 90, 8},
    {291, kCheckBox, kTab, "Lantern Bay", 112, 73, 90, 8},
    {306, kCheckBox, kTab, "Marbles", 112, 81, 90, 8},
    {282, kCheckBox, kTab, "Moonshard", 112, 89, 90, 8},
    {300, kCheckBox, kTab, "Nightrail", 112, 97, 90, 8},
    {298, kCheckBox, kTab, "Oak and Anvil", 112, 105, 90, 8},
    {295, kCheckBox, kTab, "Pebble Quest", 112, 113, 90, 8},
    {273, kCheckBox, kTab, "Quartz Commander", 112, 121, 90, 8},
    {302, kCheckBox, kTab, "Red Mesa", 112, 129, 90, 8},
    {287, kCheckBox, kTab, "Riverstone", 204, 41, 90, 8},
    {280, kCheckBox, kTab, "Salt Flats GP", 204, 49, 90, 8},
    {303, kCheckBox, kTab, "Silent Fathom", 204, 57, 90, 8},
    {288, kCheckBox, kTab, "Sky Tinker", 204, 65, 90, 8},
    {275, kCheckBox, kTab, "Stonebridge", 204, 73, 90, 8},
    {278, kCheckBox, kTab, "Tidewatch", 204, 81, 90, 8},
    {279, kCheckBox, kTab, "Umber Realms", 204, 89, 90, 8},
    {290, kCheckBox, kTab, "Velvet Orbit", 204, 97, 90, 8},
    {289, kCheckBox, kTab, "Willow Hollow", 204, 105, 90, 8},
    {286, kCheckBox, kTab, "Zephyr Cup", 204, 113, 90, 8},
    {-1, kText, kStyleNone,
     "(All product names are trademarks and/or registered trademarks of their respective "
     "manufacturers.)",
     300, 45, 70, 48},

    {-1, kGroupBox, kStyleNone, "&Ostrel Entertainment && our parent company, Vantor, produce a",
     13, 141, 364, 53},
    {-1, kText, kStyleNone,
     "variety of software titles which may be of interest to you. Please indicate below those "
     "areas where you'd like to receive more product information:",
     20, 151, 350, 16},
    {308, kCheckBox, kFirst, "Entertainment/Games", 20, 168, 170, 8},
    {309, kCheckBox, kTab, "Printing/Publishing", 20, 176, 170, 8},
    {311, kCheckBox, kTab, "Children's Education/Entertainment", 20, 184, 170, 8},
    {310, kCheckBox, kTab, "Genealogy/Family History", 196, 168, 174, 8},
    {312, kCheckBox, kTab, "Home Improvement/design", 196, 176, 174, 8},
    {347, kCheckBox, kTab, "Cooking/Entertaining at home", 196, 184, 174, 8},

    {-1, kGroupBox, kStyleNone, "&From time to time we share ", 13, 196, 364, 32},
    {-1, kText, kStyleNone,
     "information about our consumers with companies who we feel offer products and services "
     "that would be of value to you. Would you like to participate ?",
     20, 206, 300, 16},
    {313, kRadioButton, kFirst, "Yes", 330, 206, 40, 8},
    {314, kRadioButton, kStyleNone, "No", 330, 214, 40, 8},

    {2, kPushButton, kTab, "&Cancel", 7, 238, 50, 14},
    {412, kPushButton, kTab, "<< &Back", 276, 238, 50, 14},
    {1, kDefaultButton, kTab, "&Next >>", 333, 238, 50, 14},
};

// ---------------------------------------------------------------------------
// 128: welcome page. The bitmap is the product banner.
constexpr ControlTemplate kWelcome[] = {
    {-1, kBitmap, kStyleBorder | kStyleAlignCenter, "301", 7, 7, 274, 50},
    {-1, kEtchedFrame, kStyleNone, "", 7, 64, 274, 128},
    {438, kText, kStyleNone,
     "Thank you for buying %1. We know that you are anxious to get on with the game...but "
     "we'd really appreciate it if you would take a moment to fill out the registration form "
     "and answer a few questions. We've done our best to make this quick.",
     14, 71, 260, 40},
    {423, kText, kStyleNone,
     "Remember, registration entitles you to free technical support, and you will be helping "
     "us to provide you with better service and the products you want!",
     14, 117, 260, 24},
    {424, kText, kStyleNone,
     "If you have a modem, or you can access the internet, press the \"Register "
     "Electronically\" button.",
     14, 147, 260, 16},
    {-1, kText, kStyleNone, "Otherwise, please register using the enclosed registration card.", 14,
     169, 260, 16},
    // The default choice comes first, on the left, so that it has the focus
    // when the page opens and Enter registers.
    {446, kDefaultButton, kTab, "&Register Electronically", 7, 202, 90, 14},
    {427, kPushButton, kTab, "Register By &Mail", 128, 202, 72, 14},
    {2, kPushButton, kTab, "C&ancel", 231, 202, 50, 14},
};

// Deduces the control count N from the array itself, so a template's count can never disagree with
// its entries when controls are added or removed. The DialogTemplate keeps only a pointer to the
// array, which stays valid because every control array has static storage.
template <std::size_t N>
constexpr DialogTemplate Dialog(int id, const char* caption, int width, int height,
                                std::uint32_t style, const ControlTemplate (&controls)[N]) {
  // Positional aggregate initialisation: the values must follow DialogTemplate's member order, and
  // swapping two arguments of the same type, such as width and height, would still compile.
  return DialogTemplate{id, caption, width, height, style, kFont, kFontPoints, controls, N};
}

// One entry per dialog, 19 in all; the order matters only as the order AllDialogTemplates gives.
// The status windows 103 and 123 are the only ones built with kStatusWindow. Each survey question
// has as many buttons as SurveyAnswers has positions or bytes for it. Page 125 has 15 purchase, 8
// speed and 6 connection buttons, plus 7 add-on and 6 hardware boxes. Page 126 has 6 buttons for
// each how-much question, plus 6 system, 12 service and 11 genre boxes. Page 127 has 34 game and 6
// interest boxes and 2 sharing buttons.
constexpr DialogTemplate kDialogs[] = {
    Dialog(101, "Registration for %1", 307, 177, kModal, kShortAddress),
    Dialog(102, "Registration for %1", 386, 253, kModal, kUserInfo),
    Dialog(103, "Modem Transmission Status", 271, 73, kStatusWindow, kModemStatus),
    Dialog(105, "Transmission Problem", 234, 75, kModal, kModemRetryProblem),
    Dialog(106, "Transmission Problem", 234, 79, kModal, kModemDeviceProblem),
    Dialog(107, "Registration", 175, 88, kModal, kRegistered),
    Dialog(113, "Register By Mail", 240, 84, kModal, kMail),
    Dialog(114, "Registration for %1", 289, 120, kModal, kEmail),
    Dialog(115, "All Fields Required", 225, 53, kModal, kAllFieldsRequired),
    Dialog(116, "No E-Mail Address", 225, 53, kModal, kNoEmail),
    Dialog(117, "Dial-Out Prefix", 200, 111, kModal, kDialOutPrefix),
    Dialog(118, "Electronically Register %1", 300, 150, kModal, kMethodChoice),
    Dialog(120, "Register At a Later Time", 240, 94, kModal, kLater),
    Dialog(123, "Internet Transmission Status", 271, 73, kStatusWindow, kInternetStatus),
    Dialog(124, "Transmission Problem", 234, 75, kModal, kInternetProblem),
    Dialog(125, "Registration for %1", 393, 255, kModal, kSurvey1),
    Dialog(126, "Registration for %1", 394, 258, kModal, kSurvey2),
    Dialog(127, "Registration for %1", 390, 259, kModal, kSurvey3),
    Dialog(128, "Registration for %1", 288, 223, kModal, kWelcome),
};

// Wraps the pointer array in a struct so that a constexpr function can build it and return it by
// value. Its size follows kDialogs, so adding a dialog grows the index with no other change.
struct DialogIndex {
  const DialogTemplate* entries[std::size(kDialogs)];
};

// Entry i points at kDialogs[i], so the index has the same order and length as kDialogs and holds
// no null entries once the loop has run.
constexpr DialogIndex MakeIndex() {
  // Value-initialised, so no pointer is left indeterminate while the compile-time loop fills the
  // array.
  DialogIndex index{};
  for (std::size_t i = 0; i < std::size(kDialogs); ++i) index.entries[i] = &kDialogs[i];
  return index;
}

// Built during compilation, so AllDialogTemplates needs no start-up step, and the pointers it
// hands out stay valid for the whole run.
constexpr DialogIndex kIndex = MakeIndex();

}  // namespace

// Linear search over the 19 entries in table order; the first entry with a matching ID wins, so a
// duplicated ID would hide the later template. An ID with no entry, such as 104, 119 or 121, gives
// null, which callers must check. Control IDs are unique only within one template: 349 is the
// country list on pages 101 and 102 but a radio button on page 126. A control is therefore
// identified by its page and ID together.
const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate& dialog : kDialogs) {
    if (dialog.id == id) return &dialog;
  }
  return nullptr;
}

// Returns the compile-time index: std::size(kDialogs) pointers, 19 here, in the order of kDialogs.
// `count` may be null when the caller does not need the length; otherwise it receives that number.
const DialogTemplate* const* AllDialogTemplates(std::size_t* count) {
  if (count != nullptr) *count = std::size(kDialogs);
  return kIndex.entries;
}
