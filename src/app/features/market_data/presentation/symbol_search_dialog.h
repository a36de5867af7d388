#pragma once

// The symbol search dialog: a modal frame with a title and close button, the search input, the
// category chips, the result rows (or a spinner while a remote search runs, or the empty text)
// and a footer. All search state lives in the window's `SymbolSearchController` for the dialog's
// arguments; the dialog renders it and forwards input, chips and keys. A pick calls `onSelected`
// once and then closes with that market; Escape, the close button and a click outside close
// without one. Widgets are found by object name: "symbolSearchDialog", "symbolSearchInput",
// "symbolSearchClear", "symbolSearchClose", "category_<name>", "symbolRow_<index>",
// "symbolSearchLoading", "symbolSearchEmpty".

#include <QDialog>
#include <QKeyEvent>
#include <functional>
#include <optional>

#include "app/core/state/provider_container.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/screen.h"
#include "app/features/market_data/application/symbol_search_controller.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace zedevid {

// The asset badge at the start of a row and the exchange badge at its end.
class AssetIconBadge : public QWidget {
 public:
  AssetIconBadge(std::string iconType, std::string symbol, const AppThemeStyle& style, QWidget* parent = nullptr);
  // What the badge draws: the fill's palette role and its text.
  QString content() const;
  Argb fill() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string iconType_, symbol_;
  const AppThemeStyle& style_;
};

class ExchangeLogoBadge : public QWidget {
 public:
  ExchangeLogoBadge(std::string exchangeKey, const AppThemeStyle& style, QWidget* parent = nullptr);
  QString content() const;
  bool round() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string key_;
  const AppThemeStyle& style_;
};

enum class KeyResult { handled, ignored };

class SymbolSearchDialog : public QDialog {
 public:
  using OnSelected = std::function<void(const MarketData&)>;

  SymbolSearchDialog(ProviderContainer& container, const ScreenContext& context, std::string initialQuery,
                     SupportedBroker broker, MarketSearchFunction searchFunction, OnSelected onSelected,
                     QWidget* parent = nullptr);
  ~SymbolSearchDialog() override;

  const std::optional<MarketData>& picked() const { return picked_; }
  const SymbolSearchState& renderedState() const { return rendered_; }
  // The dialog's keys (Arrow Up and Down, Enter, Escape): key-down only, repeats ignored.
  KeyResult handleSymbolSearchKeyEvent(const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void render(const SymbolSearchState& state);
  void pick(const SymbolSearchItem& item);
  SymbolSearchController& controller();

  ProviderContainer& container_;
  ScreenContext context_;
  SymbolSearchArgs args_;
  OnSelected onSelected_;
  Subscription watch_;
  SymbolSearchState rendered_;
  std::optional<MarketData> picked_;
  bool picking_ = false;
  QLineEdit* input_ = nullptr;
  QPushButton* clear_ = nullptr;
  std::vector<QPushButton*> chips_;
  QWidget* results_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QLabel* loading_ = nullptr;
  QLabel* empty_ = nullptr;
  QScrollArea* scroll_ = nullptr;
};

// Opens the dialog modally over `parent` and answers the picked market, or none, when it closes.
void showSymbolSearchDialog(QWidget* parent, ProviderContainer& container, const ScreenContext& context,
                            SupportedBroker broker, const std::string& initialQuery,
                            SymbolSearchDialog::OnSelected onSelected, MarketSearchFunction searchFunction,
                            std::function<void(std::optional<MarketData>)> closed = {});

}  // namespace zedevid
