#pragma once

// Asks whether to take a guided tour: the main navigation tour after the release notes at
// start-up, the strategy creation tour when the strategy hub or the editor opens.

#include <QDialog>
#include <functional>

#include "app/core/widgets/screen.h"
#include "app/features/guided_tour/application/guided_tour_controller.h"

class QPushButton;

namespace zedevid {

// The question with its icon, a close button, "Maybe Later" and the start button. Escape, the
// close button and "Maybe Later" answer no; the start button answers yes.
class GuidedTourPromptDialog : public QDialog {
 public:
  GuidedTourPromptDialog(GuidedTourType type, const ScreenContext& context, QWidget* parent);
  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* dismissButton() const { return dismiss_; }
  QPushButton* closeButton() const { return close_; }

 private:
  QPushButton* confirm_;
  QPushButton* dismiss_;
  QPushButton* close_;
};

// Non-blocking; `answered` runs once, with true for the start button and false otherwise.
void askToStartTour(QWidget* host, const ScreenContext& context, GuidedTourType type,
                    std::function<void(bool accepted)> answered);

}  // namespace zedevid
