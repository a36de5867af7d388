#include "app/ui/shell_screens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/auth/auth_repository.h"
#include "app/errors/exception_text.h"
#include "app/notifications/notification_center.h"
#include "app/settings/user_settings.h"
#include "app/theme/app_theme_style.h"
#include "app/ui/account_tiles.h"
#include "app/ui/app_theme.h"
#include "app/ui/icons.h"
#include "app/ui/qt_text.h"
#include "app/ui/support_dialog.h"

namespace zedevid {

namespace {

QLabel* shellScreensLabel(const char* role, const QString& name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setProperty("role", QString::fromLatin1(role));
  l->setObjectName(name);
  l->setWordWrap(true);
  return l;
}

// `fill`: the column takes the page's whole height (for a page that scrolls its own list).
QVBoxLayout* centredColumn(QWidget* page, int maxWidth, bool fill = false) {
  auto* outer = new QVBoxLayout(page);
  outer->setAlignment(fill ? Qt::AlignHCenter : Qt::AlignHCenter | Qt::AlignTop);
  auto* column = new QWidget(page);
  column->setMaximumWidth(maxWidth);
  column->setMinimumWidth(fill ? std::min(maxWidth, 560) : 320);
  outer->addWidget(column, fill ? 1 : 0);
  auto* layout = new QVBoxLayout(column);
  layout->setSpacing(10);
  return layout;
}

std::string fixed(double value, int digits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
  return buffer;
}

constexpr Tr kUpdateTitle{"Critical Update Required", "Mise à jour critique requise", "Требуется критическое обновление"};
constexpr Tr kUpdateBody{
    "A critical update is required to continue using Zedevid safely. Your current version is no longer compatible with "
    "platform security and risk management protocols.",
    "Une mise à jour critique est nécessaire pour continuer à utiliser Zedevid en toute sécurité. Votre version actuelle "
    "n'est plus compatible avec les protocoles de sécurité et de gestion des risques de la plateforme.",
    "Для безопасной работы с Zedevid требуется критическое обновление. Ваша текущая версия больше не совместима с "
    "протоколами безопасности платформы и управления рисками."};
constexpr Tr kCurrentVersion{"Current Version", "Version actuelle", "Текущая версия"};
constexpr Tr kRequiredVersion{"Required Version", "Version requise", "Требуемая версия"};
constexpr Tr kUpdateNow{"Update Now", "Mettre à jour maintenant", "Обновить сейчас"};
constexpr Tr kSuspendedTitle{"Account Suspended", "Compte suspendu", "Аккаунт заблокирован"};
constexpr Tr kSuspendedText{
    "Your account has been deactivated by an administrator. Please contact support for assistance.",
    "Votre compte a été désactivé par un administrateur. Veuillez contacter le support pour obtenir de l'aide.",
    "Ваш аккаунт был деактивирован администратором. Пожалуйста, обратитесь в службу поддержки."};
constexpr Tr kMaintenanceTitle{"System Under Maintenance", "Système en maintenance", "Техническое обслуживание системы"};
constexpr Tr kMaintenanceText{
    "Zedevid is currently undergoing scheduled upgrades. We will be back online shortly.",
    "Zedevid fait actuellement l'objet d'une maintenance programmée. Nous serons de retour en ligne très prochainement.",
    "В Zedevid проводятся плановые работы. Мы вернемся онлайн в ближайшее время."};

constexpr Tr kSignIn{"Sign in", "Se connecter", "Войти"};
constexpr Tr kShellScreensEmail{"E-mail", "E-mail", "Эл. почта"};
constexpr Tr kShellScreensPassword{"Password", "Mot de passe", "Пароль"};
constexpr Tr kShellScreensNoBackend{"The server could not be reached at start-up: signing in and everything stored online are unavailable.",
                        "Le serveur était injoignable au démarrage : la connexion et les données en ligne sont indisponibles.",
                        "Сервер был недоступен при запуске: вход и данные в сети недоступны."};
constexpr Tr kWalkthrough{"Welcome to Zedevid", "Bienvenue sur Zedevid", "Добро пожаловать в Zedevid"};
constexpr Tr kContinue{"Continue", "Continuer", "Продолжить"};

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

constexpr Tr kRiskTitle{"Risk & Zaziro Vererovi", "Superviseur Risque et Sécurité", "Контроль рисков и безопасности"};
constexpr Tr kRiskSignIn{"Please sign in to configure risk policy.",
                         "Veuillez vous connecter pour configurer la politique de gestion du risque.",
                         "Пожалуйста, войдите, чтобы настроить политику рисков."};
constexpr Tr kDrawdown{"Max Daily Drawdown", "Drawdown quotidien max", "Максимальная дневная просадка"};
constexpr Tr kPositions{"Max Concurrent Positions", "Positions simultanées max", "Макс. количество одновременных позиций"};
constexpr Tr kLeverage{"Global Leverage Cap", "Plafond d'effet de levier global", "Глобальный лимит кредитного плеча"};
constexpr Tr kShellScreensSave{"Save Risk Parameters", "Enregistrer les paramètres de risque", "Сохранить параметры риска"};
constexpr Tr kShellScreensSaved{"Risk thresholds successfully updated!", "Seuils de risque mis à jour avec succès !",
                    "Пороги риска успешно обновлены!"};
constexpr Tr kSaveFailed{"Failed to update risk policy: ", "Échec de la mise à jour de la politique de risque : ",
                         "Не удалось обновить политику рисков: "};

constexpr Tr kNotifications{"Notifications", "Notifications", "Уведомления"};
constexpr Tr kMarkAll{"Mark all as read", "Tout marquer comme lu", "Отметить все как прочитанные"};
constexpr Tr kNoNotifications{"No notifications", "Aucune notification", "Нет уведомлений"};
constexpr Tr kRiskAlert{"Zaziro Vererovi Alert", "Alerte du superviseur de sécurité (Zaziro Vererovi)",
                        "Оповещение системы контроля безопасности (Zaziro Vererovi)"};

constexpr int kGateIconSize = 72;

IconShape notificationTypeIcon(const std::string& type) {
  if (type == "alert") return warningIcon();
  if (type == "promotion") return promotionIcon();
  if (type == "security") return shieldIcon();
  return bellIcon();
}

}  // namespace

GateScreen::GateScreen(GateScreenKind kind, AppVersionGuardState version, std::function<void(const std::string&)> openUrl,
                       QWidget* parent)
    : Screen(parent), kind_(kind), version_(std::move(version)), openUrl_(std::move(openUrl)) {
  setObjectName(QStringLiteral("screen"));
  setProperty("gate", static_cast<int>(kind));
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setAlignment(Qt::AlignCenter);
  icon_ = shellScreensLabel("gateIcon", QStringLiteral("gateIcon"), this);
  icon_->setAlignment(Qt::AlignCenter);
  icon_->setMinimumHeight(kGateIconSize);
  title_ = shellScreensLabel("headline", QStringLiteral("gateTitle"), this);
  title_->setAlignment(Qt::AlignCenter);
  text_ = shellScreensLabel("body", QStringLiteral("gateText"), this);
  text_->setAlignment(Qt::AlignCenter);
  text_->setMaximumWidth(540);
  layout->addWidget(icon_);
  layout->addWidget(title_);
  layout->addWidget(text_);
  if (kind == GateScreenKind::forceUpdate) {
    versions_ = shellScreensLabel("mono", QStringLiteral("gateVersions"), this);
    versions_->setAlignment(Qt::AlignCenter);
    update_ = new QPushButton(this);
    update_->setObjectName(QStringLiteral("updateNow"));
    update_->setMinimumHeight(48);
    connect(update_, &QPushButton::clicked, this, [this] {
      if (openUrl_ && version_.forceUpdateStoreUrl && !version_.forceUpdateStoreUrl->empty()) openUrl_(*version_.forceUpdateStoreUrl);
    });
    layout->addWidget(versions_);
    layout->addWidget(update_);
  }
}

void GateScreen::applyContext(const ScreenContext& context) {
  const auto l = context.language;
  if (context.style != nullptr) {
    // Suspension is an error, maintenance a warning; an update is the program's own news.
    const auto& s = *context.style;
    const IconShape shape = kind_ == GateScreenKind::accountSuspended ? lockIcon()
                            : kind_ == GateScreenKind::maintenance    ? wrenchIcon()
                                                                      : importIcon();
    const Argb color = kind_ == GateScreenKind::accountSuspended ? s.error
                       : kind_ == GateScreenKind::maintenance    ? s.warning
                                                                 : s.primary;
    icon_->setPixmap(renderIcon(shape, toQColor(color), kGateIconSize, devicePixelRatioF()));
  }
  switch (kind_) {
    case GateScreenKind::forceUpdate:
      title_->setText(qs(kUpdateTitle.in(l)));
      text_->setText(version_.forceUpdateMessage && !version_.forceUpdateMessage->empty() ? qs(*version_.forceUpdateMessage)
                                                                                          : qs(kUpdateBody.in(l)));
      versions_->setText(qs(kCurrentVersion.in(l)) + QStringLiteral(" v") + qs(version_.currentVersion) +
                         QStringLiteral("   →   ") + qs(kRequiredVersion.in(l)) + QStringLiteral(" v") +
                         qs(version_.minimumVersion));
      update_->setText(qs(kUpdateNow.in(l)));
      break;
    case GateScreenKind::accountSuspended:
      title_->setText(qs(kSuspendedTitle.in(l)));
      text_->setText(qs(kSuspendedText.in(l)));
      break;
    case GateScreenKind::maintenance:
      title_->setText(qs(kMaintenanceTitle.in(l)));
      text_->setText(qs(kMaintenanceText.in(l)));
      break;
  }
}

TitledPage::TitledPage(Tr title, QWidget* parent) : Screen(parent), title_(title) {
  setObjectName(QStringLiteral("screen"));
  auto* layout = new QVBoxLayout(this);
  layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_ = shellScreensLabel("headline", QStringLiteral("pageTitle"), this);
  layout->addWidget(label_);
}

void TitledPage::applyContext(const ScreenContext& context) { label_->setText(qs(title_.in(context.language))); }

SignInPage::SignInPage(AuthRepository& auth, bool hasBackend, QWidget* parent)
    : Screen(parent), auth_(auth), hasBackend_(hasBackend) {
  setObjectName(QStringLiteral("screen"));
  auto* layout = centredColumn(this, 420);
  layout->addSpacing(80);
  title_ = shellScreensLabel("headline", QStringLiteral("signInTitle"), this);
  notice_ = shellScreensLabel("warning", QStringLiteral("backendNotice"), this);
  notice_->setVisible(!hasBackend_);
  email_ = new QLineEdit(this);
  email_->setObjectName(QStringLiteral("email"));
  password_ = new QLineEdit(this);
  password_->setObjectName(QStringLiteral("password"));
  password_->setEchoMode(QLineEdit::Password);
  signIn_ = new QPushButton(this);
  signIn_->setObjectName(QStringLiteral("signIn"));
  signIn_->setEnabled(hasBackend_);
  error_ = shellScreensLabel("error", QStringLiteral("signInError"), this);
  for (QWidget* w : std::initializer_list<QWidget*>{title_, notice_, email_, password_, signIn_, error_}) layout->addWidget(w);
  connect(signIn_, &QPushButton::clicked, this, [this] { submit(); });
  connect(password_, &QLineEdit::returnPressed, this, [this] { submit(); });
}

void SignInPage::submit() {
  if (!hasBackend_) return;
  signIn_->setEnabled(false);
  error_->clear();
  const std::weak_ptr<int> alive = alive_;
  auth_.signInWithPassword(toStd(email_->text().trimmed()), toStd(password_->text()), [this, alive](std::exception_ptr e) {
    if (!alive.lock()) return;
    signIn_->setEnabled(true);
    if (e) error_->setText(qs(getExceptionString(e, language_)));
  });
}

void SignInPage::addChoices(Screen* choices) {
  choices_ = choices;
  static_cast<QVBoxLayout*>(error_->parentWidget()->layout())->addWidget(choices);
}

void SignInPage::applyContext(const ScreenContext& context) {
  if (choices_ != nullptr) choices_->applyContext(context);
  language_ = context.language;
  title_->setText(qs(kSignIn.in(language_)));
  notice_->setText(qs(kShellScreensNoBackend.in(language_)));
  email_->setPlaceholderText(qs(kShellScreensEmail.in(language_)));
  password_->setPlaceholderText(qs(kShellScreensPassword.in(language_)));
  signIn_->setText(qs(kSignIn.in(language_)));
}

WalkthroughPage::WalkthroughPage(std::function<void()> done, QWidget* parent) : Screen(parent) {
  setObjectName(QStringLiteral("screen"));
  auto* layout = centredColumn(this, 600);
  layout->addSpacing(80);
  title_ = shellScreensLabel("headline", QStringLiteral("walkthroughTitle"), this);
  continue_ = new QPushButton(this);
  continue_->setObjectName(QStringLiteral("walkthroughContinue"));
  connect(continue_, &QPushButton::clicked, this, [done = std::move(done)] { done(); });
  layout->addWidget(title_);
  layout->addWidget(continue_);
}

void WalkthroughPage::applyContext(const ScreenContext& context) {
  title_->setText(qs(kWalkthrough.in(context.language)));
  continue_->setText(qs(kContinue.in(context.language)));
}

SettingsTab::SettingsTab(SettingsService& service, Actions actions, QWidget* parent)
    : Screen(parent), service_(service), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("screen"));
  auto* layout = centredColumn(this, 800, true);
  title_ = shellScreensLabel("headline", QStringLiteral("settingsTitle"), this);
  message_ = shellScreensLabel("body", QStringLiteral("settingsMessage"), this);
  layout->addWidget(title_);
  layout->addWidget(message_);
  list_ = new QWidget(this);
  list_->setObjectName(QStringLiteral("settingsList"));
  auto* form = new QFormLayout(list_);
  const auto header = [&](Tr text) {
    auto* h = shellScreensLabel("section", QString(), list_);
    texts_.push_back({h, text});
    form->addRow(h);
  };
  const auto rowLabel = [&](Tr text) {
    auto* l = shellScreensLabel("title", QString(), list_);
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
  footer_ = shellScreensLabel("caption", QStringLiteral("versionFooter"), list_);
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
    showLogoutConfirmationDialog(window(), context_, [alive](std::optional<bool> answer) {
      // Only a "Logout" while the tab is still there signs out.
      if (alive && answer == true && alive->actions_.signOut) alive->actions_.signOut();
    });
  });
  subscription_ = service_.onChanged().listen([this](const SettingsService::State&) { render(); });
  render();
}

SettingsTab::~SettingsTab() { service_.onChanged().cancel(subscription_); }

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

RiskSettingsScreen::RiskSettingsScreen(RiskPolicyService& service, EventLoop& loop, QWidget* parent)
    : Screen(parent), service_(service), loop_(loop) {
  setObjectName(QStringLiteral("screen"));
  auto* layout = centredColumn(this, 800);
  title_ = shellScreensLabel("headline", QStringLiteral("riskTitle"), this);
  message_ = shellScreensLabel("body", QStringLiteral("riskMessage"), this);
  layout->addWidget(title_);
  layout->addWidget(message_);
  formArea_ = new QWidget(this);
  auto* form = new QFormLayout(formArea_);
  const auto slider = [&](const char* name, int min, int max) {
    auto* s = new QSlider(Qt::Horizontal, formArea_);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    return s;
  };
  // Tenths for the drawdown and hundredths for the leverage keep the stored values exact enough.
  drawdown_ = slider("drawdownSlider", 10, 200);
  positions_ = slider("positionsSlider", 1, 20);
  leverage_ = slider("leverageSlider", 100, 5000);
  drawdownValue_ = shellScreensLabel("value", QStringLiteral("drawdownValue"), formArea_);
  positionsValue_ = shellScreensLabel("value", QStringLiteral("positionsValue"), formArea_);
  leverageValue_ = shellScreensLabel("value", QStringLiteral("leverageValue"), formArea_);
  form->addRow(drawdownValue_, drawdown_);
  form->addRow(positionsValue_, positions_);
  form->addRow(leverageValue_, leverage_);
  save_ = new QPushButton(formArea_);
  save_->setObjectName(QStringLiteral("saveRisk"));
  form->addRow(save_);
  outcome_ = shellScreensLabel("body", QStringLiteral("riskOutcome"), formArea_);
  form->addRow(outcome_);
  layout->addWidget(formArea_);
  connect(drawdown_, &QSlider::valueChanged, this, [this](int v) {
    if (form_ && !form_->state().isSaving) form_->setDrawdown(v / 10.0);
  });
  connect(positions_, &QSlider::valueChanged, this, [this](int v) {
    if (form_) form_->setPositions(v);
  });
  connect(leverage_, &QSlider::valueChanged, this, [this](int v) {
    if (form_) form_->setLeverage(v / 100.0);
  });
  connect(save_, &QPushButton::clicked, this, [this] {
    if (form_) form_->save();
  });
  subscription_ = service_.onChanged().listen([this](const RiskPolicyService::State&) { rebuildForm(); });
  rebuildForm();
}

RiskSettingsScreen::~RiskSettingsScreen() {
  service_.onChanged().cancel(subscription_);
  if (form_) form_->onChanged().cancel(formSubscription_);
}

void RiskSettingsScreen::rebuildForm() {
  const UserRiskPolicy* policy = service_.policy();
  // A save in progress keeps its form, so its outcome reaches the screen.
  if (form_ && form_->state().isSaving) return render();
  if (policy == nullptr) {
    if (form_) form_->onChanged().cancel(formSubscription_);
    form_.reset();
    shown_.reset();
  } else if (!shown_ || !(*shown_ == *policy)) {
    if (form_) form_->onChanged().cancel(formSubscription_);
    form_ = std::make_unique<RiskPolicyFormController>(service_, *policy, loop_);
    shown_ = *policy;
    lastForm_ = form_->state();
    formSubscription_ = form_->onChanged().listen([this](const RiskPolicyFormData& next) {
      const auto l = language_;
      if (next.isSuccess && !lastForm_.isSuccess) {
        outcome_->setText(qs(kShellScreensSaved.in(l)));
      } else if (next.errorMessage && next.errorMessage != lastForm_.errorMessage) {
        outcome_->setText(qs(kSaveFailed.in(l)) + qs(*next.errorMessage));
      }
      lastForm_ = next;
      render();
    });
  }
  render();
}

void RiskSettingsScreen::applyContext(const ScreenContext& context) {
  language_ = context.language;
  render();
}

void RiskSettingsScreen::render() {
  const auto l = language_;
  title_->setText(qs(kRiskTitle.in(l)));
  save_->setText(qs(kShellScreensSave.in(l)));
  const auto& state = service_.state();
  if (state.hasError()) {
    message_->setText(qs(getExceptionString(state.errorOrNull(), l)));
  } else if (state.valueOrNull() != nullptr && !state.valueOrNull()->has_value()) {
    message_->setText(qs(kRiskSignIn.in(l)));
  }
  message_->setVisible(form_ == nullptr);
  formArea_->setVisible(form_ != nullptr);
  if (!form_) return;
  const auto& f = form_->state();
  const QSignalBlocker a(drawdown_), b(positions_), c(leverage_);
  drawdown_->setValue(static_cast<int>(std::lround(f.drawdown * 10)));
  positions_->setValue(f.positions);
  leverage_->setValue(static_cast<int>(std::lround(f.leverage * 100)));
  drawdownValue_->setText(qs(kDrawdown.in(l)) + QStringLiteral("  ") + qs(fixed(f.drawdown, 1)) + QStringLiteral("%"));
  const QString count = QString::number(f.positions);
  positionsValue_->setText(qs(kPositions.in(l)) + QStringLiteral("  ") +
                           (l == Language::ru   ? qs("Сделок: ") + count
                            : l == Language::fr ? count + QStringLiteral(" ordres")
                                                : count + QStringLiteral(" trades")));
  leverageValue_->setText(qs(kLeverage.in(l)) + QStringLiteral("  1:") + qs(fixed(f.leverage, 0)));
  save_->setEnabled(!f.isSaving);
}

NotificationCenterScreen::NotificationCenterScreen(NotificationService& service, QWidget* parent)
    : Screen(parent), service_(service) {
  setObjectName(QStringLiteral("screen"));
  auto* layout = centredColumn(this, 800);
  title_ = shellScreensLabel("headline", QStringLiteral("notificationsTitle"), this);
  markAll_ = new QPushButton(this);
  markAll_->setObjectName(QStringLiteral("markAllRead"));
  empty_ = shellScreensLabel("title", QStringLiteral("notificationsEmpty"), this);
  empty_->setAlignment(Qt::AlignCenter);
  emptyIcon_ = new QLabel(this);
  emptyIcon_->setObjectName(QStringLiteral("notificationsEmptyIcon"));
  emptyIcon_->setAlignment(Qt::AlignCenter);
  list_ = new QListWidget(this);
  list_->setIconSize(QSize(22, 22));
  list_->setObjectName(QStringLiteral("notificationList"));
  layout->addWidget(title_);
  layout->addWidget(markAll_);
  layout->addWidget(emptyIcon_);
  layout->addWidget(empty_);
  layout->addWidget(list_);
  connect(markAll_, &QPushButton::clicked, this, [this] { service_.markAllAsRead(); });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const auto* list = service_.state().valueOrNull();
    const int row = list_->row(item);
    if (list == nullptr || row < 0 || row >= static_cast<int>(list->size())) return;
    if (!(*list)[row].isRead) service_.markAsRead((*list)[row].id);
  });
  subscription_ = service_.onChanged().listen([this](const NotificationService::State&) { render(); });
  render();
}

NotificationCenterScreen::~NotificationCenterScreen() { service_.onChanged().cancel(subscription_); }

void NotificationCenterScreen::applyContext(const ScreenContext& context) {
  language_ = context.language;
  style_ = context.style;
  render();
}

void NotificationCenterScreen::render() {
  const auto l = language_;
  title_->setText(qs(kNotifications.in(l)));
  markAll_->setText(qs(kMarkAll.in(l)));
  markAll_->setToolTip(qs(kMarkAll.in(l)));
  list_->clear();
  const QColor primary = style_ != nullptr ? toQColor(style_->primary) : QColor(Qt::white);
  const QColor outline = style_ != nullptr ? toQColor(style_->outline) : QColor(Qt::gray);
  markAll_->setIcon(makeIcon(checkAllIcon(), primary, 18));
  emptyIcon_->setPixmap(renderIcon(inboxIcon(), outline, 64, devicePixelRatioF()));
  emptyIcon_->hide();
  const auto& state = service_.state();
  if (state.hasError()) {
    empty_->setText(qs(getExceptionString(state.errorOrNull(), l)));
    empty_->show();
    list_->hide();
    return;
  }
  const auto* items = state.valueOrNull();
  const bool none = items == nullptr || items->empty();
  empty_->setText(qs(kNoNotifications.in(l)));
  empty_->setVisible(none);
  emptyIcon_->setVisible(none);
  list_->setVisible(!none);
  if (none) return;
  for (const auto& n : *items) {
    const QString title = n.title == kRiskAlertTitle ? qs(kRiskAlert.in(l)) : qs(n.title);
    auto* item = new QListWidgetItem(title + QStringLiteral("\n") + qs(n.body) + QStringLiteral("\n") +
                                         qs(n.createdAt.toLocal().toString().substr(0, 16)),
                                     list_);
    QFont font = item->font();
    font.setBold(!n.isRead);
    item->setFont(font);
    item->setData(Qt::UserRole, qs(n.id));
    // Unread rows draw their type's icon in the primary colour, read ones in the outline colour.
    item->setIcon(makeIcon(notificationTypeIcon(n.type), n.isRead ? outline : primary, 22));
  }
}

}  // namespace zedevid
