// The real kerv32 program through the registration forms, run headless with
// a script: what the pages show, what they refuse, and what reaches KERV.INI.
// Going forward past the last survey page leads to the method page; these
// runs leave there with Cancel, so nothing counts as registered.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/wizard_run.h"

namespace {

// The three levels of the record tree, deepest first; DataFile gives each level's record file, and
// ExpectSaved checks every one of them.
constexpr char kVersion[] = "LantGame/HarbGame/StarHarb/2.1";
constexpr char kProduct[] = "LantGame/HarbGame/StarHarb";
constexpr char kCompany[] = "LantGame";
// Section name of the user record, the same at every level.
constexpr char kUser[] = "Basic User Info (Kerv)";

// The end of every script: leave the welcome page and close the later page.
constexpr char kLeave[] = "expect 128\nclick 2\nexpect 120\nclick 1\n";
// Cancel on the method page, then close the later page.
constexpr char kLeaveFromMethod[] = "expect 118\nclick 2\nexpect 120\nclick 1\n";

// A stored record with every required address field: no short address page.
constexpr char kCompleteAddress[] =
    "firstname=Ada\r\nlastname=Lovelace\r\naddress=1 Main St\r\ncity=Springfield\r\n"
    "Country=USA\r\nstate=IL\r\nzip code=62701\r\n";

bool Has(const std::string& text, std::string_view what) {
  return text.find(what) != std::string::npos;
}

// The transcript from the first time `window` waited for input onwards.
std::string From(const std::string& transcript, std::string_view window, size_t nth = 1) {
  // The nth search starts one character past the previous hit. For nth=2, with hits at offsets 10
  // and 50, the second search starts at 11 and the result begins at 50. If the last search finds
  // nothing, the result is empty.
  size_t at = std::string::npos;
  for (size_t i = 0, from = 0; i < nth; ++i, from = at + 1) at = transcript.find(window, from);
  return at == std::string::npos ? std::string() : transcript.substr(at);
}

// Each test gets a fresh temporary directory in dir_, so records from one test never reach
// another.
class RegistrationFormsTest : public ::testing::Test {
 protected:
  // Stores a hand-made user record in the company's shared file.
  void StoreUser(const WizardProcess& wizard, const std::string& keys) {
    // The user record is written into the company-level file, which the wizard reads on start.
    const std::string file = wizard.DataFile(kCompany);
    // The company directory may not exist yet, so it is created before the file is written.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // The path is made relative to the temporary directory before it is handed to WriteFile. The
    // section header comes first, and the caller's keys must end each line with CRLF.
    dir_.WriteFile(std::filesystem::relative(file, dir_.path()).string(),
                   std::string("[") + kUser + "]\r\n" + keys);
  }

  // What every level of the record tree holds for `key` of the user record.
  void ExpectSaved(const WizardProcess& wizard, const char* key, const std::string& value) {
    // The user record is expected under the same key and value at the version, product and company
    // levels alike.
    for (const char* levels : {kVersion, kProduct, kCompany}) {
      EXPECT_EQ(ReadRecord(wizard.DataFile(levels), kUser, key), value) << key << " in " << levels;
    }
  }

  // These runs never finish a transmission, so the product level must still read 0 for both the
  // flag and the count.
  void ExpectNotRegistered(const WizardProcess& wizard) {
    const std::string file = wizard.DataFile(kProduct);
    EXPECT_EQ(ReadRecord(file, "Product Info (Kerv)", "registered flag"), "0");
    EXPECT_EQ(ReadRecord(file, "Kerv Client Program Info", "register count"), "0");
  }

  TempDir dir_;
};

// As the scripts show, runs built with "1" meet the e-mail page 114 after the address page, and
// runs with "0" skip it.
TEST_F(RegistrationFormsTest, FirstRunTypingEverything) {
  WizardProcess wizard(dir_, TestConfiguration("1"));
  // Clicks 211, 222, 220 and 217 set the radio choices saved below as Gender, Address Type, Phone
  // Type and Use. The script then passes every survey page and leaves from the method page.
  const std::string script =
      "expect 128\nclick 446\n"
      "expect 102\n"
      "type 403 Ada\ntype 404 B\ntype 405 Lovelace\ntype 406 Analytical Engines Ltd\n"
      "type 407 12 St James's Square\ntype 409 Suite 3\ntype 408 Springfield\n"
      "select 337 Illinois\ntype 410 627011234\ntype 411 1 (217) 555-0100\ntype 423 42\n"
      "type 429 ada@example.org\ntype 430 ada.lovelace@example.co.uk\n"
      "click 211\nclick 222\nclick 220\nclick 217\nclick 1\n"
      "expect 114\nclick 1\n"
      "expect 125\nclick 1\nexpect 126\nclick 1\nexpect 127\nclick 1\n" +
      std::string(kLeaveFromMethod);
  // 0 means the script ran out with the wizard closed; on failure the transcript is printed to
  // show where it stopped.
  ASSERT_EQ(wizard.Run(script), 0) << wizard.Transcript();
  const std::string transcript = wizard.Transcript();
  // The first form page's caption carries the product name from the configuration.
  EXPECT_TRUE(Has(transcript, "wait dialog 102 \"Registration for Starfall Harbor\""));
  // The e-mail page shows the address already given, with Next focused.
  EXPECT_TRUE(
      Has(From(transcript, "wait dialog 114"), "control 429 edit \"ada@example.org\" limit=127"));
  EXPECT_TRUE(
      Has(From(transcript, "wait dialog 114"), "control 1 default-button \"&Next >>\" focused"));

  // The typed input is stored in normal form. "627011234" becomes "62701-1234" (a hyphen after
  // five digits), "1 (217) 555-0100" becomes "217-555-0100", and Illinois becomes IL.
  const struct {
    const char* key;
    const char* value;
  } saved[] = {
      {"firstname", "Ada"},
      {"middle initial", "B"},
      {"lastname", "Lovelace"},
      {"company", "Analytical Engines Ltd"},
      {"address", "12 St James's Square"},
      {"address2", "Suite 3"},
      {"city", "Springfield"},
      {"Country", "USA"},
      {"state", "IL"},
      {"zip code", "62701-1234"},
      {"phone", "217-555-0100"},
      {"phone extension", "42"},
      {"email", "ada@example.org"},
      {"email2", "ada.lovelace@example.co.uk"},
      {"Gender", "FEMALE"},
      {"Address Type", "WORK"},
      {"Phone Type", "WORK"},
      {"Use", "BUSINESS"},
  };
  for (const auto& field : saved) ExpectSaved(wizard, field.key, field.value);
  ExpectNotRegistered(wizard);
}

// The record holds lowercase codes, values no radio matches, a 12-letter middle initial and a
// 300-character company, to show how loading cuts them down.
TEST_F(RegistrationFormsTest, ReturningUserFromAHandEditedRecord) {
  WizardProcess wizard(dir_, TestConfiguration("1"));
  StoreUser(wizard,
            "firstname=Grace\r\nlastname=Hopper\r\naddress=1 Navy Way\r\ncity=Arlington\r\n"
            "Country=usa\r\nstate=va\r\nzip code=22201\r\nphone=703 555 0100\r\n"
            "Gender=female\r\nUse=teaching\r\nemail=grace@example.org\r\n"
            "middle initial=MMMMMMMMMMMM\r\ncompany=" +
                std::string(300, 'x') + "\r\n");
  // Page 102 is passed untouched, so only stored values reach the checks. The run then leaves with
  // Cancel on the first survey page.
  const std::string script =
      "expect 128\nclick 446\n"
      "expect 102\nclick 1\n"
      // The unlisted state was emptied, so the short address page asks for it.
      "expect 101\nselect 337 Virginia\nclick 1\n"
      "expect 114\nclick 1\n"
      "expect 125\nclick 2\n"
      "expect 120\nclick 1\n";
  ASSERT_EQ(wizard.Run(script), 0) << wizard.Transcript();
  const std::string page = From(wizard.Transcript(), "wait dialog 102");
  // The first-name box is limited to 63 characters and takes the focus.
  EXPECT_TRUE(Has(page, "control 403 edit \"Grace\" focused limit=63"));
  // "usa" is shown as UNITED STATES; "va" finds no entry in the state list, which stays
  // unselected.
  EXPECT_TRUE(Has(page, "control 349 list \"UNITED STATES\""));
  EXPECT_TRUE(Has(page, "control 337 list \"\" selection=none"));
  // "female" and "teaching" match nothing as written, so Male and Personal Use are checked
  // instead, and they are saved as MALE and PERSONAL.
  EXPECT_TRUE(Has(page, "control 210 radio \"Male\" checked"));
  EXPECT_TRUE(Has(page, "control 216 radio \"Personal Use\" checked"));
  EXPECT_TRUE(Has(From(page, "wait dialog 101"), "control 337 list \"\" focused"));

  // The country is saved as "USA" and the state as the Virginia chosen on the short page. The
  // phone's spaces become hyphens.
  ExpectSaved(wizard, "Country", "USA");
  ExpectSaved(wizard, "state", "VA");
  ExpectSaved(wizard, "Gender", "MALE");
  ExpectSaved(wizard, "Use", "PERSONAL");
  ExpectSaved(wizard, "zip code", "22201");
  ExpectSaved(wizard, "phone", "703-555-0100");
  // The edit limits cut the stored values: 12 Ms to 7, and 300 x's to 127.
  ExpectSaved(wizard, "middle initial", "MMMMMMM");
  ExpectSaved(wizard, "company", std::string(127, 'x'));
  ExpectNotRegistered(wizard);
}

// Each bad entry brings one message box and a return to page 102. "W6W 1C3" is refused, while
// "v6w1c3" passes and is stored as "V6W 1C3". Clearing the second address lets the page pass; the
// short address page that follows is then cancelled.
TEST_F(RegistrationFormsTest, EachCheckRefusesThenAccepts) {
  WizardProcess wizard(dir_, TestConfiguration("0"));
  const std::string script =
      "expect 128\nclick 446\n"
      "expect 102\ntype 410 1234\nclick 1\nexpect message\nclick 1\n"
      "expect 102\nselect 349 CANADA\ntype 410 W6W 1C3\nclick 1\nexpect message\nclick 1\n"
      "expect 102\ntype 410 v6w1c3\ntype 411 555-0100\nclick 1\nexpect message\nclick 1\n"
      "expect 102\ntype 411 604.555.0100\ntype 429 ada@\nclick 1\nexpect message\nclick 1\n"
      "expect 102\ntype 429 ada@example.ca\ntype 430 a..b@example.ca\nclick 1\n"
      "expect message\nclick 1\n"
      "expect 102\ntype 430 \nclick 1\n"
      "expect 101\nclick 2\n"
      "expect 120\nclick 1\n";
  ASSERT_EQ(wizard.Run(script), 0) << wizard.Transcript();
  const std::string transcript = wizard.Transcript();
  // The refusals are listed in the order the script meets them, so the nth message box belongs to
  // the nth entry.
  const struct {
    const char* caption;
    const char* example;
    int box;
  } refusals[] = {
      {"Invalid Or Incomplete Zip Code", "12345-6789", 410},
      {"Invalid Or Incomplete Postal Code", "V6W-1C3", 410},
      {"Invalid Or Incomplete Phone Number", "800-555-1212", 411},
      {"Invalid Or Incomplete E-Mail Address", "user@example.com-domain", 429},
      {"Invalid Or Incomplete E-Mail Address", "user@example.com-domain", 430},
  };
  size_t nth = 1;
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.caption);
    const std::string box = From(transcript, "wait message", nth);
    EXPECT_TRUE(Has(box, std::string("wait message \"") + refusal.caption + "\"\n  icon none"));
    EXPECT_TRUE(Has(box, std::string("similar to this:\\n\\n") + refusal.example +
                             "\\n\\nPlease try again.\""));
    // Back on the page, the refused box is selected and focused.
    const std::string page = From(box, "wait dialog 102");
    EXPECT_TRUE(Has(page, "control " + std::to_string(refusal.box) + " edit"));
    // The check is narrowed to the refused control's own line, so a focus mark on another control
    // cannot satisfy it.
    const size_t line = page.find("control " + std::to_string(refusal.box) + " edit");
    const std::string control = page.substr(line, page.find('\n', line) - line);
    EXPECT_TRUE(Has(control, "focused selected")) << control;
    ++nth;
  }
  // Five refusals and no sixth message box: the last try on page 102 passed every check.
  EXPECT_EQ(From(transcript, "wait message", nth), "");
  // What page 102 accepted is saved although the run ends with Cancel.
  ExpectSaved(wizard, "Country", "CAN");
  ExpectSaved(wizard, "zip code", "V6W 1C3");
  ExpectSaved(wizard, "phone", "604-555-0100");
  ExpectSaved(wizard, "email", "ada@example.ca");
  ExpectSaved(wizard, "email2", "");
}

// With Germany chosen, the short page shows a region box in place of the state list. Switching to
// Canada and then to the United States refills the list. Back from the first survey page returns
// to page 102, where the run is cancelled.
TEST_F(RegistrationFormsTest, ShortAddressPageAndCountryChanges) {
  WizardProcess wizard(dir_, TestConfiguration("0"));
  const std::string script =
      "expect 128\nclick 446\n"
      "expect 102\ntype 403 Ada\ntype 405 Lovelace\ntype 407 Unter den Linden 1\n"
      "select 349 GERMANY\nclick 1\n"
      // City and Region are missing; the page opens on the city.
      "expect 101\ntype 408 Berlin\nclick 1\n"
      "expect 115\nkey escape\nclick 1\n"
      "expect 101\ntype 378 Berlin-Mitte\ntype 410 10115\n"
      "select 349 CANADA\nselect 349 UNITED STATES\nclick 1\n"
      "expect 115\nclick 1\n"
      "expect 101\nselect 337 Texas\nclick 1\n"
      "expect 125\nclick 412\n"
      "expect 102\nclick 2\n"
      "expect 120\nclick 1\n";
  ASSERT_EQ(wizard.Run(script), 0) << wizard.Transcript();
  const std::string transcript = wizard.Transcript();
  const std::string germany = From(transcript, "wait dialog 101");
  // The city is the first missing field, so it gets the focus; the state list is hidden for
  // Germany.
  EXPECT_TRUE(Has(germany, "control 408 edit \"\" focused"));
  EXPECT_TRUE(Has(germany, "control 337 list \"\" hidden"));
  EXPECT_TRUE(Has(germany, "control 378 edit \"\" limit=63"));
  // On the second visit the city is filled in, so the focus moves to the region box.
  EXPECT_TRUE(Has(From(germany, "wait dialog 101", 2), "control 378 edit \"\" focused"));
  // Canada shows its 13 provinces, the United States its 69 states, with
  // nothing chosen; the focus then goes to the state list.
  EXPECT_TRUE(Has(transcript, "    item 12 \"Yukon Territories\""));
  EXPECT_TRUE(Has(From(transcript, "wait dialog 101", 3), "control 337 list \"\" focused"));
  EXPECT_TRUE(Has(From(transcript, "wait dialog 101", 3), "    item 68 \"Virgin Islands\""));
  ExpectSaved(wizard, "city", "Berlin");
  ExpectSaved(wizard, "Country", "USA");
  ExpectSaved(wizard, "state", "TX");
  ExpectSaved(wizard, "zip code", "10115");
}

// The stored address is complete, so page 102 leads straight to the e-mail page. Next with no
// address brings the confirmation 116. No returns to page 114; Escape and Yes both go on to page
// 125. Once an address is typed, no confirmation appears.
TEST_F(RegistrationFormsTest, EmailConfirmationWithNoEscapeAndYes) {
  WizardProcess wizard(dir_, TestConfiguration("1"));
  StoreUser(wizard, kCompleteAddress);
  const std::string script =
      "expect 128\nclick 446\n"
      "expect 102\nclick 1\n"
      "expect 114\nclick 1\nexpect 116\nclick 7\n"
      "expect 114\nclick 1\nexpect 116\nkey escape\n"
      "expect 125\nclick 412\n"
      "expect 114\nclick 1\nexpect 116\nclick 6\n"
      "expect 125\nclick 412\n"
      "expect 114\ntype 429 ada\nclick 1\n"
      "expect 125\nclose\n"
      "expect 120\nclick 1\n";
  ASSERT_EQ(wizard.Run(script), 0) << wizard.Transcript();
  const std::string transcript = wizard.Transcript();
  EXPECT_TRUE(Has(transcript, "at the following web site: https://www.openstreetmap.org/."));
  // No is the default button on the confirmation and holds the focus.
  EXPECT_TRUE(Has(From(transcript, "wait dialog 116"), "control 7 default-button \"&No\" focused"));
  // After No the page is back with the focus in the address box.
  EXPECT_TRUE(Has(From(transcript, "wait dialog 114", 2), "control 429 edit \"\" focused"));
  // The e-mail page does not examine the form of the address.
  ExpectSaved(wizard, "email", "ada");
}

// Answers are changed on each survey page, and Back is used from the method page. Every page keeps
// its answers when it is shown again.
TEST_F(RegistrationFormsTest, SurveyAnswersAreKeptAcrossBackAndNext) {
  WizardProcess wizard(dir_, TestConfiguration("0"));
  StoreUser(wizard, kCompleteAddress);
  const std::string script =
      "expect 128\nclick 446\n"
      "expect 102\nclick 1\n"
      "expect 125\nclick 364\nclick 331\nclick 1\n"
      "expect 126\nclick 350\nclick 261\nclick 412\n"
      "expect 125\nclick 1\n"
      "expect 126\nclick 1\n"
      "expect 127\nclick 314\nclick 347\nclick 1\n"
      // Back on the method page leads to the last survey page; the answers
      // stay on every page.
      "expect 118\nclick 412\n"
      "expect 127\nclick 412\n"
      "expect 126\nclick 412\n"
      "expect 125\nclick 2\n"
      "expect 120\nclick 1\n";
  ASSERT_EQ(wizard.Run(script), 0) << wizard.Transcript();
  const std::string transcript = wizard.Transcript();
  const std::string page1Again = From(transcript, "wait dialog 125", 2);
  EXPECT_TRUE(Has(page1Again, "control 364 radio \"Other\" checked"));
  EXPECT_TRUE(Has(page1Again, "control 331 check \"Joystick\" checked"));
  EXPECT_TRUE(
      Has(From(transcript, "wait dialog 126", 2), "control 350 radio \"3-5 hours\" checked"));
  const std::string page3Again = From(transcript, "wait dialog 127", 2);
  EXPECT_TRUE(Has(page3Again, "control 314 radio \"No\" checked"));
  EXPECT_TRUE(Has(page3Again, "control 347 check \"Cooking/Entertaining at home\" checked"));
  ExpectNotRegistered(wizard);
}

// Each run passes the pages before pages[stop] and leaves on it. The way of leaving rotates: stop
// 4 uses cancels[4 % 3], which is "close" on page 126.
TEST_F(RegistrationFormsTest, BackFromTheFirstPageAndCancelFromEveryPage) {
  // Each page in the order a person meets them, with what gets past it.
  const struct {
    int page;
    const char* pass;
  } pages[] = {
      {102, "type 403 Ada\nclick 1\n"},
      {101,
       "type 405 Lovelace\ntype 407 1 Main St\ntype 408 Springfield\n"
       "select 337 Illinois\ntype 410 62701\nclick 1\n"},
      {114, "type 429 ada@example.org\nclick 1\n"},
      {125, "click 1\n"},
      {126, "click 1\n"},
      {127, "click 1\n"},
  };
  const char* cancels[] = {"click 2", "close", "key escape"};
  for (size_t stop = 0; stop < std::size(pages); ++stop) {
    // A fresh directory per run, so no record from an earlier stop is read.
    TempDir dir;
    WizardProcess wizard(dir, TestConfiguration("1"));
    std::string script = "expect 128\nclick 446\n";
    for (size_t i = 0; i < stop; ++i) {
      script += "expect " + std::to_string(pages[i].page) + "\n" + pages[i].pass;
    }
    const char* cancel = cancels[stop % std::size(cancels)];
    script += "expect " + std::to_string(pages[stop].page) + "\n" + cancel + "\n";
    script += "expect 120\nclick 1\n";
    ASSERT_EQ(wizard.Run(script), 0) << pages[stop].page << "\n" << wizard.Transcript();
    // Cancel, close and Escape all end the page with result 2.
    EXPECT_TRUE(
        Has(wizard.Transcript(), "end dialog " + std::to_string(pages[stop].page) + " result 2"));
    // What the pages already took is saved all the same.
    EXPECT_EQ(ReadRecord(wizard.DataFile(kVersion), kUser, "firstname"), stop > 0 ? "Ada" : "");
    ExpectNotRegistered(wizard);
  }

  // Back on the first page after typing a name: the name is not saved, yet Country still reads USA
  // at every level.
  WizardProcess wizard(dir_, TestConfiguration("1"));
  ASSERT_EQ(wizard.Run("expect 128\nclick 446\nexpect 102\ntype 403 Ada\nclick 412\n" +
                       std::string(kLeave)),
            0)
      << wizard.Transcript();
  // Back reads nothing from the page.
  ExpectSaved(wizard, "firstname", "");
  ExpectSaved(wizard, "Country", "USA");
}

}  // namespace
