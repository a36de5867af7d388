#pragma once

// The settings of one indicator in three tabs (Inputs, Style, About). Every accepted edit goes to the
// handler at once, so the chart behind redraws while the user types; leaving without OK (Cancel, ×,
// Esc) puts back the values, visibility and timeframe of the opening; OK returns the edited
// settings and stores nothing itself. A number field that does not read, or reads outside the range
// the kind computes with, shows its error, applies nothing and holds OK back until it is mended.
//
// The dialog does not own the handler. When the chart that owns it is disposed, or the edited
// indicator leaves it, the dialog closes without a result and never touches the handler again.

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/features/chart/domain/indicator_settings_form.h"
#include "domain/core/broadcast.h"
#include "domain/core/event_loop.h"
#include "domain/engine/indicators_handler.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QComboBox;
class QVBoxLayout;

namespace zedevid {

class IndicatorSettingsDialog : public QDialog {
 public:
  // `disposing` fires when the handler's owner goes away (the chart controller); none for a handler
  // the opener keeps alive itself.
  IndicatorSettingsDialog(IndicatorSettings settings, IndicatorsHandler& handler, std::vector<Resolution> allowedTimeframes,
                          Language language, EventLoop& loop, Broadcast<bool>* disposing = nullptr,
                          QWidget* parent = nullptr);
  ~IndicatorSettingsDialog() override;

  // The edited settings once closed with OK.
  const std::optional<IndicatorSettings>& result() const { return result_; }
  void setOnFinished(std::function<void(std::optional<IndicatorSettings>)> finished) { onFinished_ = std::move(finished); }
  // The working inputs (what OK would return).
  const std::vector<InputIndicator>& inputs() const { return inputs_; }
  const std::vector<StyleTargetRow>& styleRows() const { return styleRows_; }
  std::optional<Resolution> timeframe() const { return timeframe_; }
  bool handlerReleased() const { return handler_ == nullptr; }
  int liveUpdates() const { return liveUpdates_; }

  void done(int result) override;

 private:
  void load();
  void buildInputsTab(QWidget* tab);
  void buildStyleTab(QWidget* tab);
  void buildAboutTab(QWidget* tab);
  QWidget* inputControl(InputIndicator& input, QWidget* parent);
  QWidget* numberField(InputIndicator& input, QWidget* parent, bool level);
  QWidget* colorButton(InputIndicator& color, const StyleTargetRow* row, QWidget* parent);
  void liveUpdate();
  void revert();
  void resetToDefaults();
  void release();
  IndicatorSettings currentSettings() const;
  void setFieldError(const std::string& title, const std::string& error);
  void refreshControls();

  IndicatorSettings settings_;
  IndicatorsHandler* handler_;
  std::vector<Resolution> allowed_;
  Language language_;
  EventLoop& loop_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Subscription disposing_;
  Subscription indicatorsChanged_;

  std::unique_ptr<Indicator> ownIndicator_;  // when the handler has none with the id
  IndicatorName kind_;
  bool indicatorVisible_ = true;
  std::optional<Resolution> loadTimeframe_;
  std::vector<InputIndicator> initialInputs_;
  std::vector<InputIndicator> inputs_;
  std::vector<InputIndicator*> nonStyleInputs_;
  std::vector<StyleTargetRow> styleRows_;
  std::vector<InputIndicator*> remainingStyleInputs_;
  std::optional<Resolution> timeframe_;
  bool confirmed_ = false;
  bool finished_ = false;
  int liveUpdates_ = 0;
  std::optional<IndicatorSettings> result_;
  std::function<void(std::optional<IndicatorSettings>)> onFinished_;

  std::map<std::string, QLineEdit*> fields_;
  std::map<std::string, std::string> fieldErrors_;
  std::vector<std::function<void()>> refreshers_;
  QPushButton* ok_ = nullptr;
  QComboBox* timeframeBox_ = nullptr;
  QLabel* message_ = nullptr;
  std::optional<TimerId> messageTimer_;
};

// The picker of a colour (palette, opacity) with the thickness, plot style and line style of its
// element; every choice is written at once and reported through `changed`.
class ColorPickerPopup : public QDialog {
 public:
  ColorPickerPopup(InputIndicator* color, InputIndicator* width, InputIndicator* curveStyle, InputIndicator* lineStyle,
                   Language language, std::function<void()> changed, QWidget* parent);
  static const std::array<std::array<std::uint32_t, 9>, 7>& palette();
  // The colour with the opacity applied: alpha = opacity × 255, cut toward zero.
  static std::uint32_t withOpacity(std::uint32_t argb, double opacity);
};

}  // namespace zedevid
