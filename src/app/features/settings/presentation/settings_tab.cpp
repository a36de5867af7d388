#include "app/features/settings/presentation/settings_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/errors/exception_text.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/settings/application/user_settings.h"

namespace zedevid {

namespace {

constexpr Tr kSettingsTitle{"Settings", "Paramètres", "Настройки"};
constexpr Tr kPleaseLogIn{"Please log in to manage settings", "Veuillez vous connecter pour gérer les paramètres",
                          "Пожалуйста, войдите, чтобы управлять настройками"};
constexpr Tr kAppearance{"Appearance", "Apparence", "Внешний вид"};
constexpr Tr kTheme{"Theme", "Thème", "Тема"};
constexpr Tr kThemeStyle{"Theme Style", "Style de thème", "Стиль темы"};
constexpr Tr kObsidian{"Razodido Rezera", "Hybride Obsidienne", "Обсидиановый гибрид"};
constexpr Tr kClassic{"Classic Slate", "Ardoise Classique", "Классический сланец"};
constexpr Tr kPreferences{"Preferences", "Préférences", "Предпочтения"};
constexpr Tr kLanguage{"Language", "Langue", "Язык"};
constexpr Tr kPush{"Push Notifications", "Notifications push", "Push-уведомления"};
constexpr Tr kTradeNotifications{"Trade Notifications", "Notifications de Trading", "Уведомления о сделках"};
constexpr Tr kOpened{"Trade Execution / Open", "Ouverture / Exécution d'ordre", "Открытие / Исполнение сделки"};
constexpr Tr kClosed{"Trade Closure & Stop-Loss", "Clôture de position & Stop-Loss", "Закрытие сделки & Stop-Loss"};
constexpr Tr kDuration{"Ongoing Trade Duration Alert", "Alerte position en cours prolongée", "Оповещение о длительности сделки"};
constexpr Tr kThreshold{"Duration Threshold", "Seuil de durée du trade", "Порог длительности сделки"};
constexpr Tr kRunnerHealth{"Runner VPS Health & Telemetry", "Santé & télémétrie du runner VPS",
                           "Состояние и телеметрия раннера на VPS"};
constexpr Tr kRunnerHealthText{"Monitor CPU, RAM, cloud host and node vitals",
                               "Surveillez le CPU, la RAM, l'hôte cloud et les constantes du nœud",
                               "Мониторинг ЦП, RAM, облачного хоста и параметров ноды"};
constexpr Tr kAiKeys{"AI & API Keys (BYOK)", "Clés IA et API (BYOK)", "ИИ и ключи API (BYOK)"};
constexpr Tr kOnboarding{"Platform Onboarding", "Onboarding & Découverte", "Онбординг платформы"};
constexpr Tr kOnboardingText{"Review core platform pillars, architecture, and principles",
                             "Découvrez les piliers fondamentaux et les fonctionnalités clés de la plateforme",
                             "Ознакомьтесь с основными принципами и функциями платформы"};
constexpr Tr kMainTour{"Interface Guided Tour", "Visite guidée interactive", "Интерактивный тур"};
constexpr Tr kMainTourText{"Step-by-step walkthrough explaining every button and feature",
                           "Explorez l'interface et le rôle de chaque bouton pas à pas",
                           "Пошаговый тур с объяснением каждой кнопки и функции"};
constexpr Tr kStrategyTour{"Strategy Creation Tour", "Visite guidée : Première stratégie", "Тур: Создание стратегии"};
constexpr Tr kStrategyTourText{"Step-by-step guide to forge and backtest your first strategy",
                               "Accompagnement pas à pas pour forger et tester votre première stratégie",
                               "Пошаговое руководство по созданию и тестированию первой стратегии"};
constexpr Tr kShellScreensWhatsNew{"What's New & Release Notes", "Nouveautés & Notes de version", "Что нового и примечания к релизу"};
constexpr Tr kWhatsNewText{"Explore the latest features and platform updates",
                           "Découvrez les dernières fonctionnalités et mises à jour de la plateforme",
                           "Узнайте о новых функциях и обновлениях платформы"};
constexpr Tr kNew{"NEW", "NOUVEAU", "НОВОЕ"};
constexpr Tr kRiskRulesText{"Set max drawdown, auto-halt, and daily loss limits",
                            "Définissez le drawdown max, l'arrêt automatique et les limites de perte quotidienne",
                            "Установите макс. просадку, автоостановку и лимиты дневных убытков"};
constexpr Tr kDataMaintenance{"Data & Maintenance", "Données et maintenance", "Данные и обслуживание"};
constexpr Tr kImport{"Import Market Data", "Importer des données de marché", "Импорт рыночных данных"};
constexpr Tr kImportText{"Upload 1-minute historical candles", "Téléverser des chandeliers historiques 1 minute",
                         "Загрузка 1-минутных исторических свечей"};
constexpr Tr kShellScreensStatus{"System & Service Status", "État du système & des services", "Статус системы и сервисов"};
constexpr Tr kStatusText{"Live uptime of execution engine, database, and broker feeds",
                         "Disponibilité en direct du moteur d'exécution, de la base de données et des flux de courtiers",
                         "Аптайм движка исполнения, базы данных и фидов брокеров в реальном времени"};
constexpr Tr kSafety{"Trading & Safety", "Trading et sécurité", "Торговля и безопасность"};
constexpr Tr kRiskRules{"Risk Management Rules", "Règles de gestion des risques", "Правила управления рисками"};
constexpr Tr kAccount{"Account & Session", "Compte et session", "Аккаунт и сессия"};
constexpr Tr kShellScreensLogout{"Logout", "Déconnexion", "Выйти"};
constexpr Tr kLogoutText{"Sign out of your account on this device", "Déconnectez-vous de votre compte sur cet appareil",
                         "Выйти из своего аккаунта на этом устройстве"};

constexpr int kDurations[] = {15, 30, 45, 60, 120, 240, 480, 1440};
constexpr Tr kDurationLabels[] = {{"15 minutes", "15 minutes", "15 минут"}, {"30 minutes", "30 minutes", "30 минут"},
                                  {"45 minutes", "45 minutes", "45 минут"}, {"1 hour", "1 heure", "1 час"},
                                  {"2 hours", "2 heures", "2 часа"},        {"4 hours", "4 heures", "4 часа"},
                                  {"8 hours", "8 heures", "8 часов"},       {"24 hours", "24 heures", "24 часа"}};

}  // namespace

SettingsTab::SettingsTab(SettingsService& service, Actions actions, QWidget* parent)
    : Screen(parent), service_(service), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("screen"));
  auto* layout = centredColumn(this, 800, true);
  title_ = roleLabel("headline", QStringLiteral("settingsTitle"), this);
  message_ = roleLabel("body", QStringLiteral("settingsMessage"), this);
  layout->addWidget(title_);
  layout->addWidget(message_);
  list_ = new QWidget(this);
  list_->setObjectName(QStringLiteral("settingsList"));
  auto* form = new QFormLayout(list_);
  const auto header = [&](Tr text) {
    auto* h = roleLabel("section", QString(), list_);
    texts_.push_back({h, text});
    form->addRow(h);
  };
  const auto rowLabel = [&](Tr text) {
    auto* l = roleLabel("title", QString(), list_);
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
    rows_.push_back({button, title, subtitle, external, icon});
    connect(button, &QPushButton::clicked, this, std::move(tap));
    form->addRow(button);
    return button;
  };
  const auto call = [](const std::function<void()>& f) {
    if (f) f();
  };
  header(kAppearance);
  themeMode_ = new QComboBox(list_);
  themeMode_->setObjectName(QStringLiteral("themeMode"));
  for (const char* name : {"System", "Light", "Dark"}) themeMode_->addItem(QString::fromLatin1(name));
  form->addRow(rowLabel(kTheme), themeMode_);
  themeStyle_ = new QComboBox(list_);
  themeStyle_->setObjectName(QStringLiteral("themeStyle"));
  themeStyle_->addItems({QString(), QString()});
  form->addRow(rowLabel(kThemeStyle), themeStyle_);
  divider();
  leadRow("runnerHealth", kRunnerHealth, kRunnerHealthText, false, vpsIcon, [this] {
    if (actions_.push) actions_.push("/runner-health");
  });
  divider();
  // The keys row needs the secure key store of the account services; without it the section is left out.
  if (actions_.aiKeysTile) {
    header(kAiKeys);
    QWidget* tile = actions_.aiKeysTile(list_);
    if (auto* screen = dynamic_cast<Screen*>(tile)) tiles_.push_back(screen);
    form->addRow(tile);
    divider();
  }
  header(kPreferences);
  language_box_ = new QComboBox(list_);
  language_box_->setObjectName(QStringLiteral("language"));
  language_box_->addItems({QStringLiteral("English"), qs("Français"), qs("Русский")});
  form->addRow(rowLabel(kLanguage), language_box_);
  push_ = new QCheckBox(list_);
  push_->setObjectName(QStringLiteral("push"));
  form->addRow(rowLabel(kPush), push_);
  leadRow("walkthroughRow", kOnboarding, kOnboardingText, false, bookIcon, [this] {
    if (actions_.push) actions_.push("/walkthrough");
  });
  leadRow("mainTourRow", kMainTour, kMainTourText, false, guidedTourIcon, [this, call] {
    if (actions_.go) actions_.go("/dashboard");
    call(actions_.startMainTour);
  });
  leadRow("strategyTourRow", kStrategyTour, kStrategyTourText, false, strategyHubIcon, [this, call] { call(actions_.startStrategyTour); });
  whatsNew_ = leadRow("whatsNewRow", kShellScreensWhatsNew, kWhatsNewText, false, whatsNewIcon, [this, call] { call(actions_.openWhatsNew); });
  divider();
  header(kTradeNotifications);
  opened_ = new QCheckBox(list_);
  opened_->setObjectName(QStringLiteral("notifyOpened"));
  form->addRow(rowLabel(kOpened), opened_);
  closed_ = new QCheckBox(list_);
  closed_->setObjectName(QStringLiteral("notifyClosed"));
  form->addRow(rowLabel(kClosed), closed_);
  duration_ = new QCheckBox(list_);
  duration_->setObjectName(QStringLiteral("notifyDuration"));
  form->addRow(rowLabel(kDuration), duration_);
  thresholdRow_ = new QWidget(list_);
  auto* thresholdLayout = new QFormLayout(thresholdRow_);
  thresholdLayout->setContentsMargins(72, 0, 16, 0);
  threshold_ = new QComboBox(thresholdRow_);
  threshold_->setObjectName(QStringLiteral("durationThreshold"));
  for (int i = 0; i < 8; ++i) threshold_->addItem(QString());
  thresholdLayout->addRow(rowLabel(kThreshold), threshold_);
  form->addRow(thresholdRow_);
  divider();
  header(kSafety);
  risk_ = leadRow("riskRules", kRiskRules, kRiskRulesText, false, shieldIcon, [this] {
    if (actions_.push) actions_.push("/settings/risk");
  });
  divider();
  header(kDataMaintenance);
  leadRow("importMarketData", kImport, kImportText, false, importIcon, [this] {
    if (actions_.go) actions_.go("/settings/import-market-data");
  });
  leadRow("serviceStatus", kShellScreensStatus, kStatusText, true, statusIcon, [this] {
    if (actions_.openExternal) actions_.openExternal(std::string(kServiceStatusUrl));
  });
  divider();
  header(kAccount);
  logout_ = new QPushButton(list_);
  logout_->setObjectName(QStringLiteral("logout"));
  logout_->setProperty("role", QStringLiteral("settingsTile"));
  logout_->setFlat(true);
  form->addRow(logout_);
  // Account deletion belongs to the account screens, which place their tile here.
  if (actions_.deleteAccountTile) {
    QWidget* tile = actions_.deleteAccountTile(list_);
    if (auto* screen = dynamic_cast<Screen*>(tile)) tiles_.push_back(screen);
    form->addRow(tile);
  }
  footer_ = roleLabel("caption", QStringLiteral("versionFooter"), list_);
  footer_->setAlignment(Qt::AlignCenter);
  footer_->setCursor(Qt::PointingHandCursor);
  footer_->installEventFilter(this);
  form->addRow(footer_);
  // One scrolling list: the rows outgrow most windows.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("settingsScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(list_);
  layout->addWidget(scroll, 1);

  connect(themeMode_, &QComboBox::activated, this, [this](int i) { service_.updateThemeMode(static_cast<AppThemeMode>(i)); });
  connect(themeStyle_, &QComboBox::activated, this, [this](int i) {
    if (actions_.setThemeStyle) actions_.setThemeStyle(i);
  });
  connect(language_box_, &QComboBox::activated, this, [this](int i) {
    static const char* const codes[] = {"en", "fr", "ru"};
    if (actions_.setLocale) actions_.setLocale(codes[i]);
    service_.updateLocale(codes[i]);
  });
  connect(push_, &QCheckBox::clicked, this, [this](bool on) { service_.togglePushNotifications(on); });
  connect(opened_, &QCheckBox::clicked, this, [this](bool on) { service_.toggleNotifyTradeOpened(on); });
  connect(closed_, &QCheckBox::clicked, this, [this](bool on) { service_.toggleNotifyTradeClosed(on); });
  connect(duration_, &QCheckBox::clicked, this, [this](bool on) { service_.toggleNotifyTradeDuration(on); });
  connect(threshold_, &QComboBox::activated, this, [this](int i) { service_.updateTradeDurationAlertMinutes(kDurations[i]); });
  connect(logout_, &QPushButton::clicked, this, [this] {
    QPointer<SettingsTab> alive(this);
    if (!actions_.confirmSignOut) return;
    actions_.confirmSignOut(window(), context_, [alive](std::optional<bool> answer) {
      // Only a "Logout" while the tab is still there signs out.
      if (alive && answer == true && alive->actions_.signOut) alive->actions_.signOut();
    });
  });
  subscription_ = service_.onChanged().listen([this](const SettingsService::State&) { render(); });
  render();
}

bool SettingsTab::eventFilter(QObject* watched, QEvent* event) {
  if (watched == footer_ && event->type() == QEvent::MouseButtonRelease) {
    if (actions_.openWhatsNew) actions_.openWhatsNew();
    return true;
  }
  return Screen::eventFilter(watched, event);
}

bool SettingsTab::whatsNewBadgeShown() const { return whatsNew_->text().contains(QLatin1Char('[')); }

void SettingsTab::applyContext(const ScreenContext& context) {
  language_ = context.language;
  context_ = context;
  for (Screen* tile : tiles_) tile->applyContext(context);
  render();
}

void SettingsTab::render() {
  if (rendering_) return;
  rendering_ = true;
  const auto l = language_;
  title_->setText(qs(kSettingsTitle.in(l)));
  for (auto& [widget, text] : texts_) widget->setText(qs(text.in(l)));
  themeStyle_->setItemText(0, qs(kObsidian.in(l)));
  themeStyle_->setItemText(1, qs(kClassic.in(l)));
  language_box_->setItemText(2, l == Language::fr ? qs("Russe") : qs("Русский"));
  for (int i = 0; i < 8; ++i) threshold_->setItemText(i, qs(kDurationLabels[i].in(l)));
  const bool unread = actions_.hasUnreadWhatsNew && actions_.hasUnreadWhatsNew();
  for (const LeadRow& row : rows_) {
    QString trailing = row.external ? QStringLiteral("  ↗") : QStringLiteral("  ›");
    if (row.button == whatsNew_ && unread) trailing = QStringLiteral("  [") + qs(kNew.in(l)) + QStringLiteral("]") + trailing;
    row.button->setText(buttonText(qs(row.title.in(l)) + trailing + QStringLiteral("\n") + qs(row.subtitle.in(l))));
  }
  logout_->setText(buttonText(qs(kShellScreensLogout.in(l)) + QStringLiteral("\n") + qs(kLogoutText.in(l))));
  if (context_.style != nullptr) {
    const QColor primary = toQColor(context_.style->primary);
    for (const LeadRow& row : rows_) row.button->setIcon(makeIcon(row.icon(), primary, 22));
    logout_->setIcon(makeIcon(logoutIcon(), toQColor(context_.style->error), 22));
    logout_->setIconSize(QSize(22, 22));
    logout_->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(toQColor(context_.style->error).name()));
  }
  footer_->setToolTip(qs(kShellScreensWhatsNew.in(l)));
  footer_->setText(qs(actions_.versionText ? actions_.versionText() : std::string("Zedevid v1.0.0 (Build 1)")));

  const auto& state = service_.state();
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
    message_->setText(qs(kPleaseLogIn.in(l)));
    message_->show();
    list_->hide();
  } else {
    const UserSettingsModel& s = **value;
    message_->hide();
    list_->show();
    themeMode_->setCurrentIndex(static_cast<int>(s.themeMode));
    if (actions_.themeStyle) themeStyle_->setCurrentIndex(actions_.themeStyle());
    const std::string code = actions_.locale ? actions_.locale() : s.locale;
    language_box_->setCurrentIndex(code == "fr" ? 1 : code == "ru" ? 2 : 0);
    push_->setChecked(s.pushEnabled);
    opened_->setChecked(s.notifyTradeOpened);
    closed_->setChecked(s.notifyTradeClosed);
    duration_->setChecked(s.notifyTradeDuration);
    for (QCheckBox* box : {opened_, closed_, duration_}) box->setEnabled(s.pushEnabled);
    thresholdRow_->setVisible(s.pushEnabled && s.notifyTradeDuration);
    int index = 3;
    for (int i = 0; i < 8; ++i) {
      if (kDurations[i] == s.tradeDurationAlertMinutes) index = i;
    }
    threshold_->setCurrentIndex(index);
  }
  rendering_ = false;
}

}  // namespace zedevid
