#pragma once

// The workspace's strategy search, a dialog over the window: the search field, the categories
// (favourites and own strategies; the community's best rated and most followed published ones),
// and the rows with their star, delete (own strategies only) and pick. It renders the state of its
// `StrategySearchController`, which lives as long as the dialog. A pick hands the row on and closes
// the dialog at once. Loop thread only.

#include <QWidget>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "app/core/widgets/screen.h"
#include "app/features/workspace/application/strategy_search_controller.h"
#include "domain/core/subscription.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zedevid {

class ModalOverlay;

class StrategySearchDialog : public QWidget {
 public:
  StrategySearchDialog(std::unique_ptr<StrategySearchController> controller,
                       std::function<void(const StrategySearchItem&)> onStrategySelected, const ScreenContext& context,
                       bool phone, QWidget* parent = nullptr);
  ~StrategySearchDialog() override;
  // Opens the dialog over `host`'s window; it deletes itself when closed.
  static StrategySearchDialog* open(QWidget* host, std::unique_ptr<StrategySearchController> controller,
                                    std::function<void(const StrategySearchItem&)> onStrategySelected, const ScreenContext& context);
  StrategySearchController& controller() { return *controller_; }
  // The language and theme switched while the dialog is open.
  void applyContext(const ScreenContext& context);
  void close();

 private:
  void render();
  void texts();
  void addRow(const StrategySearchItem& item, bool isFavorite, bool isOwner, bool favoritesSection);
  void addHeader(const QString& title);
  void confirmDelete(const StrategySearchItem& item);
  void toggleStar(const StrategySearchItem& item, bool favoritesSection);
  void showMessage(const QString& text, bool success);
  void showMessage(const QString& text, const QString& background);

  std::unique_ptr<StrategySearchController> controller_;
  std::function<void(const StrategySearchItem&)> onSelected_;
  ScreenContext context_;
  ModalOverlay* overlay_ = nullptr;
  Subscription changes_;
  Subscription favoriteFailures_;
  QLabel* title_ = nullptr;
  QLineEdit* field_ = nullptr;
  std::vector<std::pair<QLabel*, const Tr*>> sections_;
  std::vector<std::tuple<QPushButton*, QString, const Tr*>> filterLabels_;
  std::vector<std::pair<StrategySearchFilter, QPushButton*>> filters_;
  QWidget* results_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QLabel* message_ = nullptr;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
