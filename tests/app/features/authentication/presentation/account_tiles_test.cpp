// The settings' account rows on the offscreen platform, without a backend: the sign-out question
// and its three answers, and the deletion dialog's inputs, messages and ways out. Nobody is signed
// in, so an accepted deletion ends in the service's "no user" failure under the input.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/features/authentication/application/account_services.h"
#include "app/core/theme/app_theme_style.h"
#include "app/features/ai/data/ai_keys.h"
#include "app/features/authentication/presentation/account_tiles.h"
#include "app/features/ai/presentation/ai_keys_tile.h"
#include <QComboBox>
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/supabase_service.h"

namespace zedevid {
namespace account_tiles_test {

// Builds the account rows on an offscreen host, works them with QTest clicks and keys, and reads
// the result from child widgets found by name. The fixture wires the services from the loop
// upward, and tile() gives a deletion row the shared AuthController and a fixed user. A click on
// that row opens an overlay, which the tile returns from dialog() until it is closed. The call
// count rises with each loading state, so zero means that an input was stopped inside the dialog.
// Closing is checked only after events have been processed. The AI keys test uses a host and an
// in-memory store of its own.
struct Fixture {
  Fixture() : gateway(loop), auth(gateway), accounts(auth, std::make_unique<MemoryCredentialStore>(), nullptr) {
    loading = accounts.screens().controller().state().listen([this](const auto& change) {
      if (change.second.isLoading()) ++calls;
    });
    host.resize(900, 700);
    host.show();
  }
  // The user decides which input the dialog builds; std::nullopt leads to the password. The host
  // is the tile's parent and deletes it, so callers keep only a plain pointer that is good while
  // the fixture lives.
  DeleteAccountTile* tile(std::optional<AuthUser> user, Language language = Language::en) {
    DeleteAccountDeps deps;
    deps.controller = &accounts.screens().controller();
    // Captures the user by value, because the tile calls this after tile() has returned and its
    // parameter is gone.
    deps.currentUser = [user] { return user; };
    auto* t = new DeleteAccountTile(std::move(deps), &host);
    // The language and style are set before the tile is shown, so its first visible texts are
    // already those of the case.
    t->applyContext(ScreenContext{language, &obsidianHybridStyle()});
    t->setGeometry(0, 0, 600, 60);
    t->show();
    return t;
  }
  ManualEventLoop loop;
  SupabaseService gateway;
  AuthRepository auth;
  AccountServices accounts;
  Subscription loading;
  // Declared after the services and so destroyed before them: the tiles in it hold a pointer to
  // the services' controller and must go while it still exists.
  QWidget host;
  int calls = 0;
};

// Finds a button by its object name or by its "action" property, since the dialogs' own buttons
// may be marked either way. The first match wins, and null comes back when there is none, so a
// wrong name shows up as a crash or a failed click in the test.
QPushButton* buttonIn(QWidget* root, const char* nameOrAction) {
  for (auto* b : root->findChildren<QPushButton*>()) {
    if (b->objectName() == QLatin1String(nameOrAction) || b->property("action").toString() == QLatin1String(nameOrAction)) return b;
  }
  return nullptr;
}

// The provider sits in the raw metadata, which is where the choice between password and word looks
// for it.
AuthUser oauthUser(const char* provider) { return AuthUser{"u1", "a@b.co", Json{{"app_metadata", {{"provider", provider}}}}}; }

TEST(AccountTiles, TheSignOutQuestionAnswersOncePerWayOut) {
  QWidget host;
  host.resize(800, 600);
  host.show();
  struct Case {
    const char* press;  // a button, or none for a press outside the panel
    std::optional<bool> answer;
  };
  for (const Case& c : {Case{"logoutConfirm", true}, Case{"logoutCancel", false}, Case{nullptr, std::nullopt}}) {
    // A list and not a single value, so a callback that ran twice for one press would show as a
    // second entry.
    std::vector<std::optional<bool>> answers;
    ModalOverlay* dialog = showLogoutConfirmationDialog(&host, ScreenContext{Language::fr, &obsidianHybridStyle()},
                                                        [&](std::optional<bool> a) { answers.push_back(a); });
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("logoutTitle"))->text(), qs("Se déconnecter"));
    EXPECT_EQ(buttonIn(dialog, "logoutConfirm")->text(), qs("Déconnexion"));
    if (c.press != nullptr) {
      QTest::mouseClick(buttonIn(dialog, c.press), Qt::LeftButton);
    } else {
      // The point (3, 3) lies in the corner of the overlay, away from the panel in the middle, so
      // it counts as a press outside.
      QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    }
    // Dismissing is an answer of its own: std::nullopt tells the caller that nothing was chosen,
    // unlike false for the cancel button.
    EXPECT_EQ(answers, std::vector<std::optional<bool>>{c.answer}) << (c.press ? c.press : "outside");
    EXPECT_TRUE(dialog->isHidden());
    // Lets whatever the closed overlay has queued run before the next round opens another one on
    // the same host.
    QCoreApplication::processEvents();
  }
}

TEST(AccountTiles, AnEmailAccountGivesItsPasswordAndTheDialogStaysOpenOnAnError) {
  Fixture f;
  DeleteAccountTile* tile = f.tile(std::nullopt);
  QTest::mouseClick(tile->findChild<QPushButton*>(QStringLiteral("deleteAccount")), Qt::LeftButton);
  ModalOverlay* layer = tile->dialog();
  ASSERT_NE(layer, nullptr);
  auto* password = layer->findChild<QLineEdit*>(QStringLiteral("deletePassword"));
  ASSERT_NE(password, nullptr) << "no user known: a password is asked";
  // Only one of the two inputs is built; the phrase field does not exist for a password account,
  // not even hidden.
  EXPECT_EQ(layer->findChild<QLineEdit*>(QStringLiteral("deleteConfirmPhrase")), nullptr);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  QTest::mouseClick(layer->findChild<QPushButton*>(QStringLiteral("deletePasswordEye")), Qt::LeftButton);
  EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
  auto* error = layer->findChild<QLabel*>(QStringLiteral("deleteError"));

  QTest::mouseClick(buttonIn(layer, "deleteConfirm"), Qt::LeftButton);
  EXPECT_EQ(error->text(), QStringLiteral("Enter your password to confirm"));
  // isVisibleTo asks whether the label would show if the layer does, so the result does not hang
  // on the state of the window itself.
  EXPECT_TRUE(error->isVisibleTo(layer));
  // An empty password is answered inside the dialog, without the service being asked.
  EXPECT_EQ(f.calls, 0);

  // A press on the barrier does not close it; Enter in the input submits.
  QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(2, 2));
  // Events are run before the check, so a close that was only queued by the press would be noticed
  // too.
  QCoreApplication::processEvents();
  ASSERT_EQ(tile->dialog(), layer);
  EXPECT_FALSE(layer->isHidden());
  password->setText(QStringLiteral("  secret  "));
  QTest::keyClick(password, Qt::Key_Return);
  // Return takes the same way as the button, and the blanks around the password do not stop it.
  // The service fails within the key press, as nobody is signed in, so the lines below can read
  // the result at once.
  EXPECT_EQ(f.calls, 1);
  EXPECT_FALSE(error->text().isEmpty());
  // The label must now hold the service's failure and not the leftover text of the empty attempt.
  EXPECT_NE(error->text(), QStringLiteral("Enter your password to confirm"));
  EXPECT_TRUE(password->isEnabled()) << "back from loading";

  QTest::mouseClick(buttonIn(layer, "deleteCancel"), Qt::LeftButton);
  QCoreApplication::processEvents();
  // A second pass gives events queued during the first one their turn before dialog() is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(tile->dialog(), nullptr);
  EXPECT_EQ(f.host.findChild<QLabel*>(QStringLiteral("messageBar")), nullptr) << "cancelled: no success bar";
}

TEST(AccountTiles, EscapeInTheDeletionDialogCancelsIt) {
  // From the field being typed in and from the dialog itself: closed, nothing deleted.
  for (const bool inField : {true, false}) {
    SCOPED_TRACE(inField ? "in the field" : "on the dialog");
    Fixture f;
    DeleteAccountTile* tile = f.tile(std::nullopt);
    QTest::mouseClick(tile->findChild<QPushButton*>(QStringLiteral("deleteAccount")), Qt::LeftButton);
    ModalOverlay* layer = tile->dialog();
    ASSERT_NE(layer, nullptr);
    auto* password = layer->findChild<QLineEdit*>(QStringLiteral("deletePassword"));
    ASSERT_NE(password, nullptr);
    // With a password typed in, a submit by mistake would pass the local check and raise the call
    // count, so the zero below means something.
    password->setText(QStringLiteral("secret"));
    QWidget* target = inField ? static_cast<QWidget*>(password) : layer->findChild<QWidget*>(QStringLiteral("deleteAccountDialog"));
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(tile->dialog(), nullptr);
    EXPECT_EQ(f.calls, 0);
  }
}

TEST(AccountTiles, AnIdentityProviderAccountTypesTheWordOfItsLanguage) {
  struct Case {
    const char* provider;
    Language language;
    const char* prompt;
    const char* typed;
    const char* message;  // shown under the input; empty when the word was accepted
  };
  // The word belongs to the language: "DELETE" is refused in French, which wants "SUPPRIMER". In
  // Russian, " удалить " is accepted in lower case and with blanks around it.
  const Case cases[] = {
      {"google", Language::en, "Type \"DELETE\" to confirm deletion", "nope", "Confirmation phrase does not match."},
      {"apple", Language::fr, "Tapez \"SUPPRIMER\" pour confirmer la suppression", "DELETE",
       "La phrase de confirmation ne correspond pas."},
      {"google", Language::ru, "Введите \"УДАЛИТЬ\" для подтверждения удаления", " удалить ", ""},
  };
  for (const Case& c : cases) {
    // A new fixture for each case starts the call count at zero, so the exact counts below hold
    // for one attempt.
    Fixture f;
    DeleteAccountTile* tile = f.tile(oauthUser(c.provider), c.language);
    QTest::mouseClick(tile->findChild<QPushButton*>(QStringLiteral("deleteAccount")), Qt::LeftButton);
    ModalOverlay* layer = tile->dialog();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->findChild<QLineEdit*>(QStringLiteral("deletePassword")), nullptr) << c.provider;
    auto* phrase = layer->findChild<QLineEdit*>(QStringLiteral("deleteConfirmPhrase"));
    ASSERT_NE(phrase, nullptr);
    EXPECT_EQ(layer->findChild<QLabel*>(QStringLiteral("deletePrompt"))->text(), qs(c.prompt));
    phrase->setText(qs(c.typed));
    QTest::mouseClick(buttonIn(layer, "deleteConfirm"), Qt::LeftButton);
    const QString shown = layer->findChild<QLabel*>(QStringLiteral("deleteError"))->text();
    // An accepted word still leaves a text under the input, the service's failure, so that case
    // checks only that the service was asked.
    if (*c.message != '\0') {
      EXPECT_EQ(shown, qs(c.message));
      EXPECT_EQ(f.calls, 0);
    } else {
      EXPECT_EQ(f.calls, 1) << "accepted: the service was asked";
    }
  }
}

// Every text of the two dialogs and the row, in the three languages, as the settings' account
// section words them.
TEST(AccountTiles, TextsOfTheRowsAndDialogsInEachLanguage) {
  // One row holds the texts of both dialogs for a language. deleteTitle is used three times below:
  // on the settings row, as the dialog's title and on its confirm button.
  struct Texts {
    Language language;
    const char* signOutTitle;
    const char* signOutBody;
    const char* cancel;
    const char* logout;
    const char* deleteTitle;
    const char* deleteSubtitle;
    const char* irreversible;
    const char* activeRunners;
    const char* prompt;
  };
  const Texts table[] = {
      {Language::en, "Sign Out", "Are you sure you want to sign out of your account?", "Cancel", "Logout",
       "Delete Account Permanently", "Permanently erase your account and all data",
       "This action is irreversible. All your strategies, connected broker API keys, trading logs, and personal data "
       "will be permanently wiped.",
       "You currently have active trading runner instances. Deleting your account will immediately signal an emergency "
       "stop to all live bots and disconnect your brokers.",
       "Enter your password to confirm"},
      {Language::fr, "Se déconnecter", "Êtes-vous sûr de vouloir vous déconnecter de votre compte ?", "Annuler",
       "Déconnexion", "Supprimer définitivement le compte", "Effacer définitivement votre compte et toutes vos données",
       "Cette action est irréversible. Toutes vos stratégies, clés API de courtiers connectés, journaux de trading et "
       "données personnelles seront définitivement effacés.",
       "Vous avez actuellement des instances de runner de trading actives. La suppression de votre compte enverra "
       "immédiatement un signal d'arrêt d'urgence à tous les bots en direct et déconnectera vos courtiers.",
       "Saisissez votre mot de passe pour confirmer"},
      {Language::ru, "Выход из системы", "Вы уверены, что хотите выйти из своего аккаунта?", "Отмена", "Выйти",
       "Удалить аккаунт навсегда", "Безвозвратно стереть Ваш аккаунт и все данные",
       "Это действие необратимо. Все Ваши стратегии, подключенные API-ключи брокеров, торговые логи и персональные "
       "данные будут безвозвратно удалены.",
       "У Вас есть активные запущенные раннеры. Удаление аккаунта немедленно вызовет сигнал аварийной остановки для "
       "всех активных ботов и отключит Ваших брокеров.",
       "Введите Ваш пароль для подтверждения"},
  };
  for (const Texts& t : table) {
    const std::string lang(languageCode(t.language));
    Fixture f;
    // The answer is ignored, as only the texts matter here; the ways out have a test of their own.
    ModalOverlay* question = showLogoutConfirmationDialog(&f.host, ScreenContext{t.language, &obsidianHybridStyle()},
                                                          [](std::optional<bool>) {});
    EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("logoutTitle"))->text(), qs(t.signOutTitle)) << lang;
    EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("logoutBody"))->text(), qs(t.signOutBody)) << lang;
    EXPECT_EQ(buttonIn(question, "logoutCancel")->text(), qs(t.cancel)) << lang;
    EXPECT_EQ(buttonIn(question, "logoutConfirm")->text(), qs(t.logout)) << lang;
    // Taken down before the deletion row is built, so the two overlays are not open on the host
    // together.
    question->dismiss();

    // Without a user the dialog asks for a password, which is why the prompts in the table are the
    // password ones.
    DeleteAccountTile* tile = f.tile(std::nullopt, t.language);
    auto* row = tile->findChild<QPushButton*>(QStringLiteral("deleteAccount"));
    // The row is a single button with one text: the title, two spaces and an arrow, then the
    // subtitle on a new line.
    EXPECT_EQ(row->text(), qs(t.deleteTitle) + QStringLiteral("  ›\n") + qs(t.deleteSubtitle)) << lang;
    QTest::mouseClick(row, Qt::LeftButton);
    ModalOverlay* layer = tile->dialog();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->findChild<QLabel*>(QStringLiteral("deleteTitle"))->text(), qs(t.deleteTitle)) << lang;
    EXPECT_EQ(layer->findChild<QLabel*>(QStringLiteral("deleteWarning"))->text(), qs(t.irreversible)) << lang;
    // Only the wording is compared; no runner is set up here, so nothing is said about when this
    // warning is visible.
    EXPECT_EQ(layer->findChild<QLabel*>(QStringLiteral("activeRunnersWarning"))->text(), qs(t.activeRunners)) << lang;
    EXPECT_EQ(layer->findChild<QLabel*>(QStringLiteral("deletePrompt"))->text(), qs(t.prompt)) << lang;
    EXPECT_EQ(buttonIn(layer, "deleteCancel")->text(), qs(t.cancel)) << lang;
    EXPECT_EQ(buttonIn(layer, "deleteConfirm")->text(), qs(t.deleteTitle)) << lang;
    // The placeholder is the same row of bullets in each language, so it is not part of the table.
    EXPECT_EQ(layer->findChild<QLineEdit*>(QStringLiteral("deletePassword"))->placeholderText(), qs("••••••••••••"));
  }
}

TEST(AccountTiles, TheMessageBarShowsItsText) {
  QWidget host;
  host.resize(800, 600);
  host.show();
  QLabel* bar = showMessageBar(&host, ScreenContext{Language::en, &obsidianHybridStyle()},
                               QStringLiteral("Your account has been deleted successfully."));
  EXPECT_TRUE(bar->isVisible());
  // QRect::bottom() is the last row inside the rectangle, so a bar flush with the lower edge of
  // the 600-pixel host gives 599 and still fits.
  EXPECT_LE(bar->geometry().bottom(), host.height());
  EXPECT_EQ(bar->text(), QStringLiteral("Your account has been deleted successfully."));
}

TEST(AccountTiles, TheAiKeysRowStoresReplacesAndRemovesAKeyShowingItOnlyMasked) {
  MemoryCredentialStore store;
  // Keys are kept for the user that this function names, so it has to return a user for a key to
  // be stored. The store is declared first, as the keys work on it until the end of the test.
  UserAiKeys keys(store, [] { return std::optional<std::string>("ann"); });
  QWidget host;
  host.resize(900, 700);
  host.show();
  auto* tile = new AiKeysTile(keys, &host);
  tile->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  tile->show();
  auto* row = tile->findChild<QPushButton*>(QStringLiteral("aiKeysRow"));
  EXPECT_TRUE(row->text().contains(QStringLiteral("Configure your personal keys"))) << toStd(row->text());
  QTest::mouseClick(row, Qt::LeftButton);
  // The overlay is looked up below the host by name, because this tile is not asked for its dialog
  // as the deletion tile is.
  auto* layer = host.findChild<ModalOverlay*>(QStringLiteral("aiKeysLayer"));
  ASSERT_NE(layer, nullptr);
  auto* provider = layer->findChild<QComboBox*>(QStringLiteral("aiProvider"));
  auto* input = layer->findChild<QLineEdit*>(QStringLiteral("aiKeyInput"));
  auto* stored = layer->findChild<QLabel*>(QStringLiteral("aiKeyStored"));
  EXPECT_EQ(input->echoMode(), QLineEdit::Password);
  EXPECT_EQ(stored->text(), QStringLiteral("No key stored"));
  // An empty input cannot be saved, so a stored key is not overwritten with nothing.
  EXPECT_FALSE(buttonIn(layer, "aiKeySave")->isEnabled()) << "nothing typed";

  // Searches the labels, their tooltips and the buttons of the whole host, including the row
  // behind the overlay. Input fields are not searched; the test checks the one field separately by
  // expecting it to be empty.
  const auto anyTextShows = [&](const QString& secret) {
    for (auto* l : host.findChildren<QLabel*>()) {
      if (l->text().contains(secret) || l->toolTip().contains(secret)) return true;
    }
    for (auto* b : host.findChildren<QPushButton*>()) {
      if (b->text().contains(secret)) return true;
    }
    return false;
  };
  provider->setCurrentIndex(2);  // Google Gemini
  input->setText(QStringLiteral("gm-secret-key-0123456789WXYZ"));
  QTest::mouseClick(buttonIn(layer, "aiKeySave"), Qt::LeftButton);
  EXPECT_EQ(keys.key(AiProviderType::gemini), "gm-secret-key-0123456789WXYZ");
  // The mask is a fixed run of bullets and the last four characters: the key ending in "6789WXYZ"
  // shows only "WXYZ". The length of the key does not show.
  EXPECT_EQ(stored->text(), qs("Stored key: ••••••••WXYZ"));
  EXPECT_TRUE(input->text().isEmpty()) << "the typed key leaves the input";
  // Looks for the beginning of the key, as its last four characters are meant to be seen.
  EXPECT_FALSE(anyTextShows(QStringLiteral("gm-secret-key"))) << "never shown in the clear";
  EXPECT_TRUE(row->text().contains(QStringLiteral("Google Gemini • Key Active"))) << toStd(row->text());

  // Another provider shows its own (absent) key; back on Gemini a new key replaces the old one.
  provider->setCurrentIndex(0);
  EXPECT_EQ(stored->text(), QStringLiteral("No key stored"));
  // Removing is possible only for a provider that has a key. The first provider has none, although
  // one is stored for the third.
  EXPECT_FALSE(buttonIn(layer, "aiKeyRemove")->isEnabled());
  provider->setCurrentIndex(2);
  input->setText(QStringLiteral("gm-second-key-0123456789ABCD"));
  // Return saves just as the button does, and no removal is needed first: the new key takes the
  // place of the old one, as the changed ending shows.
  QTest::keyClick(input, Qt::Key_Return);
  EXPECT_EQ(stored->text(), qs("Stored key: ••••••••ABCD"));
  QTest::mouseClick(buttonIn(layer, "aiKeyRemove"), Qt::LeftButton);
  // Read from the keys object and not from the label, so the key is known to be gone from storage
  // and not just from view. The row then falls back to its first text, as no other provider has a
  // key.
  EXPECT_EQ(keys.key(AiProviderType::gemini), std::nullopt);
  EXPECT_TRUE(row->text().contains(QStringLiteral("Configure your personal keys")));
  QTest::mouseClick(buttonIn(layer, "aiKeysClose"), Qt::LeftButton);
  EXPECT_TRUE(layer->isHidden());
}

}  // namespace account_tiles_test
}  // namespace zedevid
