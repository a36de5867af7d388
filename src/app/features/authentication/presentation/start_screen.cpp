/*
 * Offers the choice of theme style and language and passes each pick to the caller's actions. The
 * page does not restyle or translate itself on a pick: its texts and selected entries change only
 * in `applyContext`. The `applying_` flag separates the two directions, so that showing the
 * current settings is not taken for a pick by the user.
 */
#include "app/features/authentication/presentation/start_screen.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/features/authentication/presentation/authentication_texts.h"
#include "app/core/l10n/common_texts.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"

namespace zedevid {

namespace {

constexpr std::string_view kVersionLine = "Zedevid v1.0.0 (Build 1)";

// "Русский" is written "Russe" while the interface is French.
QString russianName(Language interface) { return interface == Language::fr ? qs("Russe") : qs("Русский"); }

}  // namespace

StartScreen::StartScreen(Actions actions, QWidget* parent) : Screen(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("screen"));
  setAutoFillBackground(true);
  auto* outer = new QVBoxLayout(this);
  outer->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  auto* column = new QWidget(this);
  column->setMaximumWidth(800);
  column->setMinimumWidth(360);
  auto* layout = new QVBoxLayout(column);
  layout->setSpacing(12);

  headline_ = roleLabel(TextStyle::headlineMedium, "startHeadline", column);
  headline_->setText(QStringLiteral("Zedevid"));
  layout->addWidget(headline_);

  // Builds one card and hands its widgets back through the reference parameters, which are the
  // screen's own members. The name is a prefix: "language" gives the object names "languageTitle",
  // "languageSubtitle" and "languageChoice".
  const auto tile = [&](QLabel*& title, QLabel*& subtitle, QComboBox*& choice, const char* name) {
    auto* card = new QFrame(column);
    card->setObjectName(QStringLiteral("card"));
    auto* grid = new QGridLayout(card);
    title = roleLabel(TextStyle::titleMedium, (std::string(name) + "Title").c_str(), card);
    subtitle = roleLabel(TextStyle::captionText, (std::string(name) + "Subtitle").c_str(), card);
    choice = new QComboBox(card);
    choice->setObjectName(QString::fromLatin1(name) + QStringLiteral("Choice"));
    grid->addWidget(title, 0, 0);
    grid->addWidget(subtitle, 1, 0);
    // Spans both rows, so the box sits centred beside the title and subtitle.
    grid->addWidget(choice, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->setColumnStretch(0, 1);
    layout->addWidget(card);
  };

  appearance_ = roleLabel(TextStyle::sectionTitle, "appearanceHeader", column);
  layout->addWidget(appearance_);
  tile(themeTitle_, themeSubtitle_, themeChoice_, "themeStyle");
  preferences_ = roleLabel(TextStyle::sectionTitle, "preferencesHeader", column);
  layout->addWidget(preferences_);
  tile(languageTitle_, languageSubtitle_, languageChoice_, "language");

  // The entries start without text, which `applyContext` fills in by position. Position 0 must
  // stay obsidian and 1 classic, because the handler below relies on it too.
  themeChoice_->addItem(QString(), QStringLiteral("obsidian"));
  themeChoice_->addItem(QString(), QStringLiteral("classic"));
  languageChoice_->addItem(QStringLiteral("English"), QStringLiteral("en"));
  languageChoice_->addItem(qs("Français"), QStringLiteral("fr"));
  languageChoice_->addItem(qs("Русский"), QStringLiteral("ru"));

  // Connected after the entries are added: the first entry of an empty box moves the index from -1
  // to 0, which would otherwise call the action during construction.
  connect(themeChoice_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (applying_ || !actions_.setStyle) return;
    actions_.setStyle(index == 1 ? ThemeStyleType::classic : ThemeStyleType::obsidian);
  });
  connect(languageChoice_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (applying_ || !actions_.setLocale) return;
    // Sends the entry's data, such as "fr", and not its visible text, which changes with the
    // language for Russian.
    actions_.setLocale(toStd(languageChoice_->itemData(index).toString()));
  });

  layout->addStretch(1);
  footer_ = roleLabel(TextStyle::bodySmall, "versionFooter", column);
  footer_->setText(qs(kVersionLine));
  footer_->setAlignment(Qt::AlignCenter);
  layout->addWidget(footer_);
  outer->addWidget(column, 1);
}

void StartScreen::applyContext(const ScreenContext& context) {
  // `setCurrentIndex` below emits its signal at once when the index changes; the flag makes both
  // handlers return, so no setting is sent back to where it came from.
  applying_ = true;
  const Language language = context.language;
  appearance_->setText(qs(common_texts::kAppearance.in(language)));
  themeTitle_->setText(qs(common_texts::kThemeStyle.in(language)));
  // Compared by address, so a style other than the one `classicStyle()` returns is shown as
  // obsidian.
  const bool classic = context.style == &classicStyle();
  themeSubtitle_->setText(qs((classic ? common_texts::kClassicStyle : common_texts::kObsidianStyle).in(language)));
  themeChoice_->setItemText(0, qs(common_texts::kObsidianStyle.in(language)));
  themeChoice_->setItemText(1, qs(common_texts::kClassicStyle.in(language)));
  themeChoice_->setCurrentIndex(classic ? 1 : 0);

  preferences_->setText(qs(common_texts::kPreferences.in(language)));
  languageTitle_->setText(qs(common_texts::kLanguage.in(language)));
  languageChoice_->setItemText(2, russianName(language));
  // These positions follow the order in which the constructor added the languages: English 0,
  // French 1, Russian 2.
  languageChoice_->setCurrentIndex(language == Language::fr ? 1 : language == Language::ru ? 2 : 0);
  languageSubtitle_->setText(language == Language::fr   ? qs("Français")
                             : language == Language::ru ? russianName(language)
                                                        : QStringLiteral("English"));
  applying_ = false;
}

}  // namespace zedevid
