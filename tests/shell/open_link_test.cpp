// Every link of the program goes to the desktop's browser through one opener:
// each command that opens a page, reached through its window, either hands
// the page to the browser, or, when no browser can be started, shows a
// message box that names the address, so that the user can copy it.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include "services/app_flags.h"
#include "services/forms/help_form.h"
#include "services/forms/open_link.h"
#include "shell/forms/about_form.h"
#include "shell/forms/download_form.h"
#include "shell/forms/download_news_form.h"
#include "shell/forms/welcome_form.h"
#include "shell/main_form_fixture.h"
#include "shell/web_links.h"
#include "textures/forms/texture_pack_forms.h"
#include "textures/texture_pack_page.h"
#include "textures/texture_state.h"
#include "tools/modal_test_support.h"

namespace qtx::test {
namespace {

class OpenLinks : public TMainFormFixture {
 public:
  using TMainFormFixture::form;

 protected:
  void SetUp() override {
    TMainFormFixture::SetUp();
    SetWebAddressOpener([this](const std::string& address) {
      Handed.push_back(address);
      return BrowserStarts;
    });
  }
  void TearDown() override {
    SetWebAddressOpener({});
    TextureState().RequiredTexturePack.clear();
    TMainFormFixture::TearDown();
  }

 public:
  // A command of the main window's menus, as a user picks it (the program
  // has been idle since the last command).
  void MenuCommand(const char* name) {
    form->AppEventsIdle();
    QAction* a = form->findChild<QAction*>(name);
    ASSERT_NE(a, nullptr) << name;
    if (auto* menu = qobject_cast<QMenu*>(a->parent())) emit menu->aboutToShow();
    ASSERT_TRUE(a->isVisible() && a->isEnabled()) << name;
    a->trigger();
  }
  // Help > About, and `act` in the box while it is up.
  void InAboutBox(const std::function<void(TAboutForm&)>& act) {
    const bool answered = AnswerModal([this] { MenuCommand("mnAbout"); }, [&act](QDialog& d) {
      auto* box = dynamic_cast<TAboutForm*>(&d);
      if (box) act(*box);
      return int(QDialog::Rejected);
    });
    EXPECT_TRUE(answered);
  }

 protected:
  bool BrowserStarts = true;
  std::vector<std::string> Handed;
};

// A command that opens a page: how the user reaches it, and the page.
struct TLink {
  const char* Name;
  std::function<std::string()> Address;
  std::function<void(OpenLinks&)> Click;
};

std::vector<TLink> Links() {
  const std::string news = "https://www.corvalin.example/downloadsQTX.php?list_pack=TP01,";
  const std::string outside = "https://www.corvalin.example/help/more.html";
  return {
      {"Help > Filter Library", [] { return FilterLibraryAddress(); },
       [](OpenLinks& t) { t.MenuCommand("mnFilterLibrary"); }},
      {"Help > Blog", [] { return MakerBlogAddress(); }, [](OpenLinks& t) { t.MenuCommand("mnBlog"); }},
      {"Help > Like us on Facebook", [] { return FacebookPageAddress(); },
       [](OpenLinks& t) { t.MenuCommand("mnFacebook"); }},
      {"the about box's web address", [] { return MakerWebSiteAddress(); },
       [](OpenLinks& t) {
         t.InAboutBox([](TAboutForm& box) { QTest::mouseClick(box.WebLabel, Qt::LeftButton); });
       }},
      {"the about box's blog button", [] { return MakerBlogAddress(); },
       [](OpenLinks& t) { t.InAboutBox([](TAboutForm& box) { box.Button1->click(); }); }},
      {"the welcome window's filter library", [] { return FilterLibraryAddress(); },
       [](OpenLinks& t) {
         t.MenuCommand("mnWelcome");
         t.form->WelcomeForm->LayerMouseUp(4);
       }},
      {"the welcome window's web site", [] { return MakerWebSiteAddress(); },
       [](OpenLinks& t) {
         t.MenuCommand("mnWelcome");
         t.form->WelcomeForm->LayerMouseUp(6);
       }},
      {"the download centre's page", [news] { return news; },
       [news](OpenLinks& t) {
         TDownloadForm& d = *t.form->DownloadForm;
         d.SetPageAddress(QString::fromStdString(news));
         emit d.WebBrowser->linkActivated(QString::fromStdString(news));
       }},
      {"the news window's download button", [news] { return news; },
       [news](OpenLinks& t) {
         ProgramState().DownloadCentreUrl = news;
         t.form->Downloadv2Form->btnOk->click();
       }},
      {"the texture pack page's download", [] { return TexturePackDownloadUrl("TP23"); },
       [](OpenLinks& t) {
         TextureState().RequiredTexturePack = "TP23";
         TLoadTPForm page(t.form.get());
         page.show();
         ASSERT_TRUE(WaitShown(&page));
         page.Button2->click();
       }},
      {"an outside link of a help page", [outside] { return outside; },
       [outside](OpenLinks& t) {
         t.MenuCommand("mnHelp");
         ASSERT_NE(t.form->HelpForm(), nullptr);
         emit t.form->HelpForm()->Browser->anchorClicked(QUrl(QString::fromStdString(outside)));
       }},
  };
}

TEST_F(OpenLinks, EveryLinkOpensInTheBrowserOrNamesItsAddress) {
  for (const bool starts : {true, false}) {
    for (const TLink& link : Links()) {
      const std::string where = std::string(link.Name) + (starts ? "" : ", no browser");
      BrowserStarts = starts;
      Handed.clear();
      Messages.clear();
      link.Click(*this);
      const std::string address = link.Address();
      ASSERT_FALSE(address.empty()) << where;
      EXPECT_EQ(Handed, std::vector<std::string>{address}) << where;
      if (starts) {
        EXPECT_TRUE(Messages.empty()) << where;
      } else {
        ASSERT_EQ(Messages.size(), 1u) << where;
        EXPECT_NE(Messages[0].find(address), std::string::npos) << where << ": " << Messages[0];
      }
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != form.get() && w != &ToolPal()) w->close();
    }
  }
}

// An address that is no web page is never handed to the desktop; the user
// still learns which one it was.
TEST_F(OpenLinks, AnAddressThatIsNoWebPageIsNamedAndNotOpened) {
  for (const char* address : {"file:///etc/passwd", "mailto:someone@corvalin.example", "not an address"}) {
    Handed.clear();
    Messages.clear();
    EXPECT_FALSE(OpenLink(form.get(), std::string(address))) << address;
    EXPECT_TRUE(Handed.empty()) << address;
    ASSERT_EQ(Messages.size(), 1u) << address;
    EXPECT_NE(Messages[0].find(address), std::string::npos) << Messages[0];
  }
}

}  // namespace
}  // namespace qtx::test
