#include "app/features/guided_tour/presentation/tour_prompt.h"

#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "app/core/widgets/qt_text.h"

namespace zedevid {

namespace {
constexpr Tr kMainTourQuestion{"Take a one-minute tour of the workstation?", "Faire un tour d'une minute de la station ?",
                               "Пройти минутный обзор терминала?"};
constexpr Tr kStrategyTourQuestion{"Take a short tour of building a strategy?",
                                   "Faire un court tour de la création d'une stratégie ?",
                                   "Пройти короткий обзор создания стратегии?"};
constexpr Tr kTakeTour{"Take the tour", "Faire le tour", "Пройти обзор"};
constexpr Tr kNotNow{"Not now", "Pas maintenant", "Не сейчас"};
constexpr Tr kTourTitle{"Guided tour", "Visite guidée", "Обзор"};
}  // namespace

void askToStartTour(QWidget* host, const ScreenContext& context, GuidedTourType type,
                    std::function<void(bool accepted)> answered) {
  const Language l = context.language;
  auto* box = new QMessageBox(host);
  box->setObjectName(QStringLiteral("tourPrompt"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setIcon(QMessageBox::Question);
  box->setWindowTitle(qs(kTourTitle.in(l)));
  box->setText(qs((type == GuidedTourType::mainNavigation ? kMainTourQuestion : kStrategyTourQuestion).in(l)));
  QPushButton* yes = box->addButton(qs(kTakeTour.in(l)), QMessageBox::AcceptRole);
  yes->setObjectName(QStringLiteral("tourPromptYes"));
  QPushButton* no = box->addButton(qs(kNotNow.in(l)), QMessageBox::RejectRole);
  no->setObjectName(QStringLiteral("tourPromptNo"));
  // Exactly one answer, whichever way the box goes.
  auto once = std::make_shared<std::function<void(bool)>>(std::move(answered));
  QObject::connect(box, &QMessageBox::finished, box, [box, yes, once](int) {
    if (*once) {
      auto call = std::move(*once);
      *once = nullptr;
      call(box->clickedButton() == yes);
    }
  });
  box->open();
}

}  // namespace zedevid
