/*
 * Builds the settings tab once and afterwards only updates it. The constructor creates the rows,
 * connects them to the controller or the navigator and subscribes; render then copies the
 * controller's state, the language and the theme colours into the existing widgets. A user's
 * change goes to the controller and comes back to the widgets through its announcement. Tiles
 * supplied by other features are placed among the rows and get their context through applyContext.
 * A failed write appears in a label of its own, which a one-shot timer hides again.
 */
#include "app/features/settings/presentation/settings_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/connectivity/network_banner_content.h"
#include "app/features/settings/presentation/settings_texts.h"
#include "app/core/l10n/common_texts.h"
#include "app/core/errors/exception_text.h"
#include "app/features/navigation/domain/navigation_texts.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/avatar_picture.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/settings/application/user_settings.h"

namespace zedevid {

namespace {


constexpr int kProfileTileAvatarSize = 40;

// The switch has no default label, so a compiler that checks enum switches can point out a new
// kind. The memory kind leaves the switch and shares the final return with values outside the
// enum.
Tr secretStoreText(CredentialStoreKind kind) {
  switch (kind) {
    case CredentialStoreKind::desktopKeychain: return settings_texts::kSecretsInKeychain;
    case CredentialStoreKind::privateFile: return settings_texts::kSecretsInFile;
    case CredentialStoreKind::memory: break;
  }
  return settings_texts::kSecretsInMemory;
}

// Minutes, in the same order as kDurationLabels and the items of the threshold box: index 4 is 120
// and reads "2 hours". A new entry needs a label at the same index and a change of the loops that
// count to 8.
constexpr int kDurations[] = {15, 30, 45, 60, 120, 240, 480, 1440};
constexpr Tr kDurationLabels[] = {{"15 minutes", "15 minutes", "15 минут"}, {"30 minutes", "30 minutes", "30 минут"},
                                  {"45 minutes", "45 minutes", "45 минут"}, {"1 hour", "1 heure", "1 час"},
                                  {"2 hours", "2 heures", "2 часа"},        {"4 hours", "4 heures", "4 часа"},
                                  {"8 hours", "8 heures", "8 часов"},       {"24 hours", "24 heures", "24 часа"}};

}  // namespace

// Rows appear in the order in which they are added here. Most texts stay empty at this point:
// texts_ and rows_ remember which translation belongs to which widget, and render fills them in
// for the current language. The subscription and the first render come last, because render uses
// nearly all the widgets made before.
SettingsTab::SettingsTab(SettingsController& controller, Navigator& navigator, Tiles tiles, QWidget* parent)
    : Screen(parent), controller_(controller), navigator_(navigator), tiles_(std::move(tiles)) {
  setObjectName(QStringLiteral("screen"));
  auto* layout = centredColumn(this, 800, true);
  title_ = roleLabel(TextStyle::headlineMedium, QStringLiteral("settingsTitle"), this);
  message_ = roleLabel(TextStyle::bodyMedium, QStringLiteral("settingsMessage"), this);
  writeError_ = roleLabel(TextStyle::bodyMedium, QStringLiteral("settingsWriteError"), this);
  writeError_->setWordWrap(true);
  writeError_->hide();
  writeErrorTimer_ = new QTimer(this);
  writeErrorTimer_->setObjectName(QStringLiteral("settingsWriteErrorTimer"));
  writeErrorTimer_->setSingleShot(true);
  writeErrorTimer_->setInterval(kWriteErrorDisplayMs);
  // The timeout hides the label but leaves shownWriteError_ alone, so a later render with the same
  // failure does not bring it back.
  connect(writeErrorTimer_, &QTimer::timeout, writeError_, &QWidget::hide);
  layout->addWidget(title_);
  layout->addWidget(message_);
  layout->addWidget(writeError_);
  list_ = new QWidget(this);
  list_->setObjectName(QStringLiteral("settingsList"));
  auto* form = new QFormLayout(list_);
  // Adds a section title across the whole form row. Its entry in texts_ is what gives it a text,
  // so a label made without one would stay blank.
  const auto header = [&](Tr text) {
    auto* h = roleLabel(TextStyle::sectionTitle, QString(), list_);
    texts_.push_back({h, text});
    form->addRow(h);
  };
  // Registers the label like a header but leaves placing it to the caller, which pairs it with a
  // field; the threshold's label goes into a nested form this way.
  const auto rowLabel = [&](Tr text) {
    auto* l = roleLabel(TextStyle::titleMedium, QString(), list_);
    texts_.push_back({l, text});
    return l;
  };
  const auto divider = [&] {
    auto* line = new QFrame(list_);
    line->setFrameShape(QFrame::HLine);
    line->setProperty("role", QStringLiteral("divider"));
    form->addRow(line);
  };
  // A row that leads elsewhere: title and subtitle, then a forward arrow (or an outside-link mark).
  const auto leadRow = [&](const char* name, Tr title, Tr subtitle, bool external, IconShape (*icon)(),
                           std::function<void()> tap) {
    auto* button = new QPushButton(list_);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("role", QStringLiteral("settingsTile"));
    button->setFlat(true);
    button->setIconSize(QSize(22, 22));
    // The icon is kept as a function, not as a finished picture, because render draws it again in
    // the theme's current colour. The button is returned for callers whose row needs more than the
    // common text.
    rows_.push_back({button, title, subtitle, external, icon});
    connect(button, &QPushButton::clicked, this, std::move(tap));
    form->addRow(button);
    return button;
  };
  header(common_texts::kAppearance);
  themeMode_ = new QComboBox(list_);
  themeMode_->setObjectName(QStringLiteral("themeMode"));
  // Three empty items hold the places for render to name. Their order must be that of AppThemeMode
  // (system, light, dark), since the index is cast to the enum and back.
  themeMode_->addItems({QString(), QString(), QString()});
  form->addRow(rowLabel(settings_texts::kTheme), themeMode_);
  themeStyle_ = new QComboBox(list_);
  themeStyle_->setObjectName(QStringLiteral("themeStyle"));
  themeStyle_->addItems({QString(), QString()});
  form->addRow(rowLabel(common_texts::kThemeStyle), themeStyle_);
  divider();
  leadRow("runnerHealth", navigation_texts::kRunnerHealth, settings_texts::kRunnerHealthText, false, vpsIcon, [this] {
    navigator_.push("/runner-health");
  });
  divider();
  // The keys row needs the secure key store of the account services; without it the section is left out.
  if (tiles_.aiKeys) {
    header(settings_texts::kAiKeys);
    QWidget* tile = tiles_.aiKeys(list_);
    // A tile that is a Screen needs the language and theme passed on by applyContext; another kind
    // of widget is just placed in the form.
    if (auto* screen = dynamic_cast<Screen*>(tile)) tileScreens_.push_back(screen);
    form->addRow(tile);
    divider();
  }
  header(common_texts::kPreferences);
  language_box_ = new QComboBox(list_);
  language_box_->setObjectName(QStringLiteral("language"));
  // The order is shared with the codes in the handler below and with the index chosen in render: 0
  // is en, 1 is fr, 2 is ru.
  language_box_->addItems({QStringLiteral("English"), qs("Français"), qs("Русский")});
  form->addRow(rowLabel(common_texts::kLanguage), language_box_);
  push_ = new QCheckBox(list_);
  push_->setObjectName(QStringLiteral("push"));
  form->addRow(rowLabel(settings_texts::kPush), push_);
  // The subtitle given here is a placeholder in practice: render replaces the row's text with one
  // that tells the number of unread notifications.
  notificationCenter_ = leadRow("notificationCenterTile", settings_texts::kNotificationCentre, settings_texts::kNotificationsText,
                                false, bellIcon, [this] { navigator_.push("/settings/notifications"); });
  leadRow("walkthroughRow", settings_texts::kOnboarding, settings_texts::kOnboardingText, false, bookIcon, [this] {
    navigator_.push("/walkthrough");
  });
  leadRow("mainTourRow", settings_texts::kMainTour, settings_texts::kMainTourText, false, guidedTourIcon, [this] {
    // Navigation comes before the tour, so the dashboard has already been requested when the tour
    // starts.
    navigator_.go("/dashboard");
    controller_.startMainTour();
  });
  leadRow("strategyTourRow", settings_texts::kStrategyTour, settings_texts::kStrategyTourText, false, strategyHubIcon, [this] { controller_.startStrategyTour(); });
  // Kept in a member so that render can recognise this row and add the unread mark to it.
  whatsNew_ = leadRow("whatsNewRow", navigation_texts::kWhatsNew, settings_texts::kWhatsNewText, false, whatsNewIcon, [this] { controller_.openWhatsNew(); });
  divider();
  header(settings_texts::kTradeNotifications);
  opened_ = new QCheckBox(list_);
  opened_->setObjectName(QStringLiteral("notifyOpened"));
  form->addRow(rowLabel(settings_texts::kOpened), opened_);
  closed_ = new QCheckBox(list_);
  closed_->setObjectName(QStringLiteral("notifyClosed"));
  form->addRow(rowLabel(settings_texts::kClosed), closed_);
  duration_ = new QCheckBox(list_);
  duration_->setObjectName(QStringLiteral("notifyDuration"));
  form->addRow(rowLabel(settings_texts::kDuration), duration_);
  // A container of its own lets render show or hide the threshold's label and box with a single
  // call.
  thresholdRow_ = new QWidget(list_);
  auto* thresholdLayout = new QFormLayout(thresholdRow_);
  thresholdLayout->setContentsMargins(72, 0, 16, 0);
  threshold_ = new QComboBox(thresholdRow_);
  threshold_->setObjectName(QStringLiteral("durationThreshold"));
  // One empty item for each entry of kDurations; render sets the texts.
  for (int i = 0; i < 8; ++i) threshold_->addItem(QString());
  thresholdLayout->addRow(rowLabel(settings_texts::kThreshold), threshold_);
  form->addRow(thresholdRow_);
  divider();
  header(settings_texts::kSafety);
  risk_ = leadRow("riskRules", settings_texts::kRiskRules, settings_texts::kRiskRulesText, false, shieldIcon, [this] {
    navigator_.push("/settings/risk");
  });
  divider();
  header(settings_texts::kDataMaintenance);
  leadRow("importMarketData", navigation_texts::kImportMarketData, settings_texts::kImportText, false, importIcon, [this] {
    navigator_.go("/settings/import-market-data");
  });
  leadRow("serviceStatus", settings_texts::kStatus, settings_texts::kStatusText, true, statusIcon, [this] {
    controller_.openServiceStatus();
  });
  divider();
  header(settings_texts::kAccount);
  // The signed-in user: picture (or initials), name and address; it opens the profile page.
  profile_ = new QPushButton(list_);
  profile_->setObjectName(QStringLiteral("profileTile"));
  profile_->setProperty("role", QStringLiteral("settingsTile"));
  profile_->setFlat(true);
  // A QPushButton takes its size from its own text and icon, not from a layout placed inside it,
  // so the height is set by hand. The contents need at least 56: the 40 pixel avatar with margins
  // of 8 above and below.
  profile_->setMinimumHeight(64);
  {
    auto* row = new QHBoxLayout(profile_);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    profileAvatar_ = new QLabel(profile_);
    profileAvatar_->setObjectName(QStringLiteral("profileTileAvatar"));
    profileAvatar_->setFixedSize(kProfileTileAvatarSize, kProfileTileAvatarSize);
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    profileName_ = roleLabel(TextStyle::titleMedium, QStringLiteral("profileTileName"), profile_);
    profileName_->setWordWrap(false);
    profileEmail_ = roleLabel(TextStyle::captionText, QStringLiteral("profileTileEmail"), profile_);
    // The forward arrow follows the title, as on the other rows that lead elsewhere.
    auto* arrow = roleLabel(TextStyle::titleMedium, QStringLiteral("profileTileArrow"), profile_);
    arrow->setText(QStringLiteral("›"));
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    titleRow->addWidget(profileName_);
    titleRow->addWidget(arrow);
    // The stretch takes up the spare width, which keeps the arrow next to the name instead of at
    // the far edge.
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    column->addWidget(profileEmail_);
    row->addWidget(profileAvatar_);
    row->addLayout(column, 1);
    // The button takes the clicks; its labels only show.
    for (QLabel* label : {profileAvatar_, profileName_, profileEmail_, arrow}) {
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
  }
  connect(profile_, &QPushButton::clicked, this, [this] { navigator_.push("/settings/profile"); });
  form->addRow(profile_);
  logout_ = new QPushButton(list_);
  logout_->setObjectName(QStringLiteral("logout"));
  logout_->setProperty("role", QStringLiteral("settingsTile"));
  logout_->setFlat(true);
  form->addRow(logout_);
  // Account deletion belongs to the account screens, which place their tile here.
  if (tiles_.deleteAccount) {
    QWidget* tile = tiles_.deleteAccount(list_);
    if (auto* screen = dynamic_cast<Screen*>(tile)) tileScreens_.push_back(screen);
    form->addRow(tile);
  }
  secretStore_ = roleLabel(TextStyle::captionText, QStringLiteral("secretStore"), list_);
  secretStore_->setWordWrap(true);
  form->addRow(secretStore_);
  footer_ = roleLabel(TextStyle::captionText, QStringLiteral("versionFooter"), list_);
  footer_->setAlignment(Qt::AlignCenter);
  footer_->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so eventFilter watches for the mouse release.
  footer_->installEventFilter(this);
  form->addRow(footer_);
  // One scrolling list: the rows outgrow most windows.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("settingsScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(list_);
  layout->addWidget(scroll, 1);

  // The boxes use activated and the check boxes clicked, which Qt emits for the user's actions but
  // not for setCurrentIndex or setChecked. That lets render set the controls without blocking
  // signals; with currentIndexChanged or toggled, each render could send values back as edits.
  connect(themeMode_, &QComboBox::activated, this, [this](int i) { controller_.setThemeMode(static_cast<AppThemeMode>(i)); });
  connect(themeStyle_, &QComboBox::activated, this, [this](int i) { controller_.setThemeStyle(i); });
  connect(language_box_, &QComboBox::activated, this, [this](int i) {
    static const char* const codes[] = {"en", "fr", "ru"};
    controller_.setLocale(codes[i]);
  });
  connect(push_, &QCheckBox::clicked, this, [this](bool on) { controller_.setPushNotifications(on); });
  connect(opened_, &QCheckBox::clicked, this, [this](bool on) { controller_.setNotifyTradeOpened(on); });
  connect(closed_, &QCheckBox::clicked, this, [this](bool on) { controller_.setNotifyTradeClosed(on); });
  connect(duration_, &QCheckBox::clicked, this, [this](bool on) { controller_.setNotifyTradeDuration(on); });
  // The item's index selects the minutes: the fourth item, index 3, sends 60.
  connect(threshold_, &QComboBox::activated, this, [this](int i) { controller_.setTradeDurationAlertMinutes(kDurations[i]); });
  connect(logout_, &QPushButton::clicked, this, [this] {
    // The answer may come after the tab has been destroyed. The QPointer is null by then, where a
    // captured this would dangle. An empty answer compares unequal to true, so it has the same
    // effect as false.
    QPointer<SettingsTab> alive(this);
    if (!tiles_.confirmSignOut) return;
    tiles_.confirmSignOut(window(), context_, [alive](std::optional<bool> answer) {
      // Only a "Logout" while the tab is still there signs out.
      if (alive && answer == true) alive->controller_.signOut();
    });
  });
  // The state passed along is ignored, because render reads the controller's current state itself.
  subscription_ = controller_.onChanged().listen([this](const SettingsTabState&) { render(); });
  render();
}

// Turns a mouse release on the footer into opening the news. Returning true ends the event there;
// other events go on to the base class.
bool SettingsTab::eventFilter(QObject* watched, QEvent* event) {
  if (watched == footer_ && event->type() == QEvent::MouseButtonRelease) {
    controller_.openWhatsNew();
    return true;
  }
  return Screen::eventFilter(watched, event);
}

// Runs as part of render and fills the tile from the profile in the controller's state. Missing
// parts become empty strings first, so one check per label picks the fallback text.
void SettingsTab::renderProfileTile() {
  const auto l = language_;
  const SettingsTabState& shown = controller_.state();
  // Without the account objects (or anyone signed in) there is no profile to open.
  const auto* value = shown.profile ? shown.profile->user.valueOrNull() : nullptr;
  // Two levels have to be told apart: a null value means no user has been loaded, while a value
  // that is an empty optional means nobody is signed in. The second hides the tile; the first
  // leaves it visible with fallback texts, provided there is a profile at all.
  profile_->setVisible(shown.profile.has_value() && !(value != nullptr && !value->has_value()));
  QString name, email, first, last;
  if (value != nullptr && value->has_value()) {
    const AppUserModel& user = **value;
    name = qs(profileFullName(user));
    email = qs(user.email.value_or(std::string()));
    first = qs(user.firstName.value_or(std::string()));
    last = qs(user.lastName.value_or(std::string()));
  }
  profileName_->setText(name.isEmpty() ? qs(settings_texts::kProfile.in(l)) : name);
  profileEmail_->setText(email.isEmpty() ? qs(settings_texts::kProfileText.in(l)) : email);
  const std::optional<std::string> picture = shown.profile ? shown.profile->avatar : std::nullopt;
  // The initials are made from the raw name and address, not from the labels, which may hold
  // fallback texts by now.
  profileAvatar_->setPixmap(avatarPixmap(picture, avatarInitials(first, last, email), kProfileTileAvatarSize, context_.style));
}

// Leaving the tab ends the display of a failure early. Because shownWriteError_ is kept, coming
// back does not show the same failure again.
void SettingsTab::hideEvent(QHideEvent* event) {
  writeErrorTimer_->stop();
  writeError_->hide();
  Screen::hideEvent(event);
}

// Reads the mark back from the button's text, where render puts a bracket when there is unread
// news. This holds as long as no translation of the row's title or subtitle contains an opening
// bracket.
bool SettingsTab::whatsNewBadgeShown() const { return whatsNew_->text().contains(QLatin1Char('[')); }

// Stores the language and style before calling render, which reads both. The tiles are handled
// separately, because render does not reach inside them.
void SettingsTab::applyContext(const ScreenContext& context) {
  language_ = context.language;
  context_ = context;
  for (Screen* tile : tileScreens_) tile->applyContext(context);
  render();
}

// Safe to call repeatedly, as it sets the widgets from the current state and adds none. The flag
// makes a call that arrives during a render return at once; an early return added further down
// must reset it, or the tab would stop updating.
void SettingsTab::render() {
  if (rendering_) return;
  rendering_ = true;
  const auto l = language_;
  title_->setText(qs(navigation_texts::kSettings.in(l)));
  for (auto& [widget, text] : texts_) widget->setText(qs(text.in(l)));
  for (int i = 0; i < 3; ++i) themeMode_->setItemText(i, qs(settings_texts::kThemeModes[i].in(l)));
  themeStyle_->setItemText(0, qs(common_texts::kObsidianStyle.in(l)));
  themeStyle_->setItemText(1, qs(common_texts::kClassicStyle.in(l)));
  language_box_->setItemText(2, l == Language::fr ? qs("Russe") : qs("Русский"));
  for (int i = 0; i < 8; ++i) threshold_->setItemText(i, qs(kDurationLabels[i].in(l)));
  const SettingsTabState& shown = controller_.state();
  const bool unread = shown.hasUnreadWhatsNew;
  for (const LeadRow& row : rows_) {
    QString trailing = row.external ? QStringLiteral("  ↗") : QStringLiteral("  ›");
    // The mark goes between title and arrow, and the subtitle follows on a second line.
    if (row.button == whatsNew_ && unread) trailing = QStringLiteral("  [") + qs(settings_texts::kNew.in(l)) + QStringLiteral("]") + trailing;
    row.button->setText(buttonText(qs(row.title.in(l)) + trailing + QStringLiteral("\n") + qs(row.subtitle.in(l))));
  }
  // Must follow the loop above, which has just given this row its fixed subtitle; this call
  // replaces it with the unread count.
  notificationCenter_->setText(buttonText(qs(settings_texts::kNotificationCentre.in(l)) + QStringLiteral("  ›\n") +
                                          qs(settings_texts::unreadNotificationsText(shown.unreadNotifications, l))));
  renderProfileTile();
  logout_->setText(buttonText(qs(common_texts::kLogout.in(l)) + QStringLiteral("\n") + qs(settings_texts::kLogoutText.in(l))));
  // The constructor renders before applyContext has passed a style, so the colours wait until
  // there is one.
  if (context_.style != nullptr) {
    const QColor primary = toQColor(context_.style->primary);
    // The colour is part of the drawn icon, so a change of theme needs new icons.
    for (const LeadRow& row : rows_) row.button->setIcon(makeIcon(row.icon(), primary, 22));
    logout_->setIcon(makeIcon(logoutIcon(), toQColor(context_.style->error), 22));
    logout_->setIconSize(QSize(22, 22));
    logout_->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(toQColor(context_.style->error).name()));
  }
  footer_->setToolTip(qs(navigation_texts::kWhatsNew.in(l)));
  footer_->setText(qs(shown.versionText));
  secretStore_->setText(qs(secretStoreText(shown.secretStore).in(l)));

  // A new failure shows for its display time; the next change (which clears it) hides it at once.
  if (!shown.writeError) {
    writeErrorTimer_->stop();
    writeError_->hide();
  } else {
    // The text is set even for a failure already shown, so a change of language or connection
    // reaches a label that is still visible.
    writeError_->setText(qs(std::string(settings_texts::kNotSaved.in(l)) +
                            connectionAwareErrorText(shown.writeError, shown.connection, l)));
    if (context_.style != nullptr) {
      writeError_->setStyleSheet(QStringLiteral("QLabel#settingsWriteError { background: %1; color: %2; border-radius: 8px; "
                                                "padding: 10px 14px; }")
                                     .arg(toQColor(context_.style->error).name(), toQColor(context_.style->onError).name()));
    }
    // Exception pointers are equal when they refer to the same exception object. A render for
    // another reason therefore neither shows a hidden label again nor restarts its timer, while a
    // second failure with the same wording counts as new.
    if (shown.writeError != shownWriteError_) {
      writeError_->show();
      writeErrorTimer_->start();
    }
  }
  // Stored when null as well, so the record is cleared along with the error.
  shownWriteError_ = shown.writeError;

  const auto& state = shown.settings;
  // A null pointer means nothing is loaded yet; a pointer to an empty optional means nobody is
  // signed in. The error is tested before both, and the list is shown in the last case alone,
  // where the double dereference below is valid.
  const auto* value = state.valueOrNull();
  if (state.hasError()) {
    message_->setText(qs(getExceptionString(state.errorOrNull(), l)));
    message_->show();
    list_->hide();
  } else if (value == nullptr) {
    message_->setText(QStringLiteral("…"));
    message_->show();
    list_->hide();
  } else if (!value->has_value()) {
    message_->setText(qs(settings_texts::kPleaseLogIn.in(l)));
    message_->show();
    list_->hide();
  } else {
    const UserSettingsModel& s = **value;
    message_->hide();
    list_->show();
    themeMode_->setCurrentIndex(static_cast<int>(s.themeMode));
    // Style and language come from the tab's state, unlike the other controls here, which show the
    // fields of the row.
    themeStyle_->setCurrentIndex(shown.themeStyle);
    const std::string& code = shown.locale;
    // A code other than fr or ru selects English.
    language_box_->setCurrentIndex(code == "fr" ? 1 : code == "ru" ? 2 : 0);
    push_->setChecked(s.pushEnabled);
    opened_->setChecked(s.notifyTradeOpened);
    closed_->setChecked(s.notifyTradeClosed);
    duration_->setChecked(s.notifyTradeDuration);
    // With push off the three boxes are greyed out but keep their ticks, so the user's choices are
    // still visible.
    for (QCheckBox* box : {opened_, closed_, duration_}) box->setEnabled(s.pushEnabled);
    thresholdRow_->setVisible(s.pushEnabled && s.notifyTradeDuration);
    // Index 3 is 60 minutes, the fallback for a stored number that is not in the list: 90 would
    // show as "1 hour", and setting the index here writes nothing back.
    int index = 3;
    for (int i = 0; i < 8; ++i) {
      if (kDurations[i] == s.tradeDurationAlertMinutes) index = i;
    }
    threshold_->setCurrentIndex(index);
  }
  // Reached by all four cases above, which is why none of them returns early.
  rendering_ = false;
}

}  // namespace zedevid
