#include "app/features/whats_new/presentation/whats_new_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "domain/core/text.h"

namespace zedevid {

namespace {
constexpr Tr kWhatsNewTitle{"What's New & Release Notes", "Nouveautés & Notes de version", "Что нового и примечания к релизу"};
constexpr Tr kWhatsNewVersion{"Version %1", "Version %1", "Версия %1"};
constexpr Tr kWhatsNewBody{"The first release of the workstation: sign in, settings, risk rules, notifications and the "
                           "development backend.",
                           "La première version de la station : connexion, réglages, règles de risque, notifications et "
                           "serveur de développement.",
                           "Первый выпуск терминала: вход, настройки, правила риска, уведомления и сервер разработки."};
constexpr Tr kWhatsNewGotIt{"Got it", "Compris", "Понятно"};
}  // namespace

void showWhatsNewDialog(QWidget* host, const ScreenContext& context, const std::string& version,
                        std::function<void()> acknowledged, std::function<void()> closed) {
  const Language l = context.language;
  auto* dialog = new QDialog(host);
  dialog->setObjectName(QStringLiteral("whatsNewDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(qs(kWhatsNewTitle.in(l)));
  dialog->setMinimumWidth(420);
  auto* layout = new QVBoxLayout(dialog);
  auto* title = roleLabel(TextStyle::titleLarge, "whatsNewTitle", dialog);
  title->setText(qs(kWhatsNewTitle.in(l)));
  title->setWordWrap(true);
  auto* versionLine = roleLabel(TextStyle::captionText, "whatsNewVersion", dialog);
  versionLine->setText(qs(kWhatsNewVersion.in(l)).arg(qs(version)));
  auto* body = roleLabel(TextStyle::bodyMedium, "whatsNewBody", dialog);
  body->setText(qs(kWhatsNewBody.in(l)));
  body->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* gotIt = buttons->addButton(qs(kWhatsNewGotIt.in(l)), QDialogButtonBox::AcceptRole);
  gotIt->setObjectName(QStringLiteral("whatsNewGotIt"));
  layout->addWidget(title);
  layout->addWidget(versionLine);
  layout->addWidget(body);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, acknowledged] {
    if (acknowledged) acknowledged();
    dialog->accept();
  });
  QObject::connect(dialog, &QDialog::finished, dialog, [closed](int) {
    if (closed) closed();
  });
  dialog->open();
}

}  // namespace zedevid
