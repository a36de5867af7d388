/*
 * Edits the advanced strategy filters in a dialog whose state lives in the filter provider, not in
 * the widgets. A click writes to the provider through its notifier, and render() reads the
 * provider back and sets all marks, the count and the reset button from it. Changes therefore take
 * effect at once: the apply button only closes the dialog, and closing it another way undoes
 * nothing.
 */
#include "app/features/community/presentation/strategies_filter_modal.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/community/application/community_providers.h"
#include "app/features/community/domain/leaderboard_table.h"
#include "app/features/community/presentation/community_texts.h"

namespace zedevid {

namespace cmt = community_texts;

namespace {

// Each array must hold four values, since the chip loops run from 0 to 3. The values should be
// whole, because the chip text and object name cast them to int: 72.5 would read as 72.
constexpr double kWinRates[] = {50, 60, 70, 80};
constexpr double kDrawdowns[] = {10, 15, 20, 25};

}  // namespace

// open() returns at once instead of waiting for the dialog to finish. The dialog deletes itself
// when closed, so it has to be made with new, and a caller must not use the returned pointer after
// that.
StrategiesFilterModal* StrategiesFilterModal::showFor(ProviderContainer& container, Language language, QWidget* parent) {
  auto* dialog = new StrategiesFilterModal(container, language, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

StrategiesFilterModal::StrategiesFilterModal(ProviderContainer& container, Language language, QWidget* parent)
    : QDialog(parent), container_(container), language_(language) {
  setObjectName(QStringLiteral("advancedFilters"));
  setMaximumWidth(520);
  setWindowTitle(qs(cmt::kAdvancedFilters.in(language)));
  auto* layout = new QVBoxLayout(this);
  auto* title = roleLabel(TextStyle::titleMedium, "advancedFiltersTitle", this);
  title->setText(qs(cmt::kAdvancedFilters.in(language)));
  count_ = roleLabel(TextStyle::bodySmall, "advancedFiltersCount", this);
  layout->addWidget(title);
  layout->addWidget(count_);
  // The click handlers below keep this reference, so the container and its notifier must outlive
  // the dialog.
  auto& notifier = container_.notifier(strategiesFilterProvider);
  originals_ = new QCheckBox(qs(cmt::kOriginalsOnly.in(language)) + QStringLiteral("\n") +
                                 qs(cmt::kOriginalsOnlySubtitle.in(language)),
                             this);
  originals_->setObjectName(QStringLiteral("onlyOriginals"));
  // The ampersand is shown, never a shortcut mark.
  immutable_ = new QCheckBox(buttonText(qs(cmt::kImmutableOnly.in(language)) + QStringLiteral("\n") +
                                        qs(cmt::kImmutableOnlySubtitle.in(language))),
                             this);
  immutable_->setObjectName(QStringLiteral("onlyImmutable"));
  layout->addWidget(originals_);
  layout->addWidget(immutable_);
  // The clicked signal comes only from the user, while toggled would also fire on the setChecked()
  // calls in render() and write the state back to the provider.
  QObject::connect(originals_, &QCheckBox::clicked, this, [&notifier](bool on) { notifier.setOnlyOriginalBlueprints(on); });
  QObject::connect(immutable_, &QCheckBox::clicked, this, [&notifier](bool on) { notifier.setOnlyImmutable(on); });

  // Builds one row of chips: "All" first, then one for each value. That order matters, as render()
  // takes index 0 for "All" and i + 1 for value i. The set and current functions are copied into
  // the connections, because they are called long after this lambda and the constructor have
  // ended.
  auto chipGroup = [this, layout, language](const Tr& label, const char* prefix, const char* sign, const double* values,
                                    std::vector<QPushButton*>& chips, std::function<void(std::optional<double>)> set,
                                    std::function<std::optional<double>()> current) {
    auto* heading = roleLabel(TextStyle::labelLarge, QString::fromLatin1(prefix) + QStringLiteral("Label"), this);
    heading->setText(qs(label.in(language)));
    layout->addWidget(heading);
    auto* row = new QHBoxLayout();
    auto* all = new QPushButton(qs(cmt::kAllChip.in(language)), this);
    all->setObjectName(QString::fromLatin1(prefix) + QStringLiteral("All"));
    all->setCheckable(true);
    chips.push_back(all);
    row->addWidget(all);
    // A checkable button flips its own mark on a click, so pressing "All" while it is already
    // chosen would uncheck it. Nothing is written to the provider in that case and its listener
    // has no change to report, so render() is called here to put the mark back.
    QObject::connect(all, &QPushButton::clicked, this, [this, set, current] {
      if (current()) set(std::nullopt);
      render();
    });
    for (int i = 0; i < 4; ++i) {
      const double v = values[i];
      auto* chip = new QPushButton(QString::fromUtf8(sign) + QString::number(static_cast<int>(v)) + QStringLiteral("%"), this);
      chip->setObjectName(QString::fromLatin1(prefix) + QString::number(static_cast<int>(v)));
      chip->setCheckable(true);
      chips.push_back(chip);
      row->addWidget(chip);
      // The value is captured by copy, one for each chip. With 60 chosen, a click on 70 stores 70,
      // and a second click on 70 clears the limit.
      QObject::connect(chip, &QPushButton::clicked, this, [this, v, set, current] {
        // Tapping the chosen chip again returns the group to "All".
        set(current() == v ? std::nullopt : std::optional<double>(v));
        render();
      });
    }
    layout->addLayout(row);
  };
  // The current value is read from the provider at each click, so a choice changed elsewhere, such
  // as by the reset button, is taken into account.
  chipGroup(cmt::kMinWinRate, "minWinRate", "≥ ", kWinRates, winChips_,
            [&notifier](std::optional<double> v) { notifier.setMinWinRate(v); },
            [this] { return container_.read(strategiesFilterProvider).minWinRate; });
  chipGroup(cmt::kMaxDrawdown, "maxDrawdown", "≤ ", kDrawdowns, drawdownChips_,
            [&notifier](std::optional<double> v) { notifier.setMaxDrawdown(v); },
            [this] { return container_.read(strategiesFilterProvider).maxDrawdown; });

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  reset_ = new QPushButton(qs(cmt::kReset.in(language)), this);
  reset_->setObjectName(QStringLiteral("resetFilters"));
  auto* apply = primaryButton("applyFilters", this);
  apply->setText(qs(cmt::kApplyFilters.in(language)));
  buttons->addWidget(reset_);
  buttons->addWidget(apply);
  layout->addLayout(buttons);
  // Resetting leaves the dialog open. It does not call render() itself but relies on the
  // subscription below to refresh the marks.
  QObject::connect(reset_, &QPushButton::clicked, this, [&notifier] { notifier.resetAdvancedFilters(); });
  QObject::connect(apply, &QPushButton::clicked, this, &QDialog::accept);
  filter_ = container_.listen(
      strategiesFilterProvider, [this](const StrategiesFilter*, const StrategiesFilter&) { render(); }, false);
  // Must follow both chipGroup() calls, since render() indexes five chips in each group without
  // checking the size.
  render();
}

void StrategiesFilterModal::render() {
  const StrategiesFilter f = container_.read(strategiesFilterProvider);
  // Each limit counts by whether it is set, not by its value. The result feeds both the count text
  // and the reset button.
  const int count =
      activeAdvancedFilterCount(f.onlyOriginalBlueprints, f.onlyImmutable, f.minWinRate.has_value(), f.maxDrawdown.has_value());
  count_->setText(qs(cmt::kFilters.in(language_)) + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")"));
  originals_->setChecked(f.onlyOriginalBlueprints);
  immutable_->setChecked(f.onlyImmutable);
  // Makes the chips of a group exclusive without a button group. With 70 as the win rate, i is 2
  // and chips[3] is checked while the rest are cleared; with no value only chips[0] is. The exact
  // comparison of doubles works because a chip stores the very number from the array; a value
  // outside it would leave the whole group unchecked.
  auto mark = [](std::vector<QPushButton*>& chips, const std::optional<double>& value, const double* values) {
    chips[0]->setChecked(!value);
    for (int i = 0; i < 4; ++i) chips[i + 1]->setChecked(value && *value == values[i]);
  };
  mark(winChips_, f.minWinRate, kWinRates);
  mark(drawdownChips_, f.maxDrawdown, kDrawdowns);
  reset_->setEnabled(count >= 1);
}

}  // namespace zedevid
