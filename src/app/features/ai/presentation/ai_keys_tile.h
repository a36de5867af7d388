#pragma once

// The settings row of the user's own AI provider keys and its dialog: choose a provider, see its
// stored key masked, replace it or remove it. A typed key stays masked in its input and is never
// put back into any text of the screen.

#include "app/core/widgets/screen.h"
#include "domain/core/subscription.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zedevid {

class ModalOverlay;
class UserAiKeys;

class AiKeysDialog : public QWidget {
 public:
  AiKeysDialog(UserAiKeys& keys, const ScreenContext& context, QWidget* parent);

 private:
  void render();

  UserAiKeys& keys_;
  Language language_;
  QComboBox* provider_;
  QLabel* stored_;
  QLineEdit* input_;
  QPushButton* save_;
  QPushButton* remove_;
  QLabel* outcome_;
};

ModalOverlay* showAiKeysDialog(QWidget* host, UserAiKeys& keys, const ScreenContext& context);

class AiKeysTile : public Screen {
 public:
  AiKeysTile(UserAiKeys& keys, QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;

 private:
  void render();

  UserAiKeys& keys_;
  ScreenContext context_;
  Subscription subscription_;
  QPushButton* button_;
};

}  // namespace zedevid
