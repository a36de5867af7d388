/*
 * Edits the parameters of a time slot condition: market calendar hours, one range for chosen
 * weekdays, or a range per day. The panel is redrawn from params_ by render; a control computes
 * new parameters with a time_slot function and passes them to report, which hands them to the
 * owner. The owner's setParams then stores them and renders again, so controls keep no state of
 * their own between edits. Times are picked through picker_, for which the modal dialog defined
 * first has a matching function.
 */
#include "app/features/strategy_editor/presentation/time_slot_parameters_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/domain/condition_param_editors.h"
#include "app/features/strategy_editor/domain/condition_presentation.h"

namespace zedevid {

namespace {

// French and Russian have their own text; any other language gets English.
QString tsTx(Language l, const char* en, const char* fr, const char* ru) {
  return QString::fromUtf8(l == Language::fr ? fr : l == Language::ru ? ru : en);
}

// Days are numbered 1 for Monday to 7 for Sunday, so a label is found at day - 1. The short labels
// are not translated.
constexpr const char* tsKDayLabels[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

QString tsHm(int hour, int minute) { return qs(formatHourMinute(hour, minute)); }

}  // namespace

NonScrollableTimePicker::NonScrollableTimePicker(int hour, int minute, QWidget* parent) : QDialog(parent) {
  setObjectName("timePicker");
  auto* column = new QVBoxLayout(this);
  // Each part is clamped by itself, as QTime is invalid outside its range: 25 and 70 become 23:59,
  // while 24 and 0 become 23:00.
  time_ = new QTimeEdit(QTime(std::clamp(hour, 0, 23), std::clamp(minute, 0, 59)), this);
  time_->setObjectName("timePickerTime");
  time_->setDisplayFormat(QStringLiteral("HH:mm"));
  // Needed for eventFilter to see the time field's events before the field does.
  time_->installEventFilter(this);
  column->addWidget(time_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
}

bool NonScrollableTimePicker::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes the event, so it never reaches the time field.
  if (event->type() == QEvent::Wheel) return true;  // the wheel never changes the time
  return QDialog::eventFilter(watched, event);
}

std::pair<int, int> NonScrollableTimePicker::chosen() const { return {time_->time().hour(), time_->time().minute()}; }

// Blocks until the dialog closes. Cancelling gives an empty result, which the editor's buttons
// take as no change.
std::optional<std::pair<int, int>> showNonScrollableTimePicker(QWidget* parent, int hour, int minute) {
  NonScrollableTimePicker picker(hour, minute, parent);
  if (picker.exec() != QDialog::Accepted) return std::nullopt;
  return picker.chosen();
}

// The layout has to exist before render, which adds the content to layout(). The first render
// reports nothing to the owner.
TimeSlotParametersEditor::TimeSlotParametersEditor(ConditionParams params, Language language,
                                                   std::function<void(const ConditionParams&)> changed,
                                                   TimePicker picker, QWidget* parent)
    : QWidget(parent), params_(std::move(params)), language_(language), changed_(std::move(changed)),
      picker_(std::move(picker)) {
  setObjectName("timeSlotEditor");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  render();
}

// Does not call changed_, so an owner may answer a report with it without starting a loop.
void TimeSlotParametersEditor::setParams(ConditionParams params) {
  params_ = std::move(params);
  render();
}

// With an owner, params_ stays as it was until setParams comes back; an owner that declines a
// change simply does not pass it on, and the next edit again starts from the old values.
void TimeSlotParametersEditor::report(const ConditionParams& params) {
  // The owner answers with setParams; a panel without an owner still shows what it reported.
  if (changed_) {
    changed_(params);
  } else {
    setParams(params);
  }
}

// Builds a whole new content widget for the current mode instead of updating the old one. Handlers
// may therefore capture the values shown at build time, while they read params_ at the time of the
// click.
void TimeSlotParametersEditor::render() {
  if (content_) {
    // A control of the old content may be the one reporting: out of the panel now, deleted later.
    content_->hide();
    // Detaching also removes the old widget from the layout, so the new one does not end up
    // beneath it.
    content_->setParent(nullptr);
    content_->deleteLater();
  }
  const Language l = language_;
  const TimeSlotView view = readTimeSlot(params_);
  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);

  auto* modes = new QHBoxLayout;
  modes->setSpacing(0);
  // The helper captures by reference since it is used only inside this call; the click handler
  // lives longer and copies market instead.
  const auto segment = [&](const QString& text, const char* name, bool market) {
    auto* button = new QPushButton(text, content_);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setChecked(view.marketMode == market);
    connect(button, &QPushButton::clicked, this, [this, market] { report(time_slot::setMode(params_, market)); });
    modes->addWidget(button);
  };
  segment(QStringLiteral("\u2699 ") + tsTx(l, "Custom Schedule", "Horaires personnalisés", "Пользовательское расписание"),
          "timeSlotCustom", false);
  segment(QStringLiteral("\u2302 ") + tsTx(l, "Market Calendar", "Calendrier du marché", "Биржевой календарь"),
          "timeSlotMarket", true);
  column->addLayout(modes);

  if (view.marketMode) {
    column->addWidget(buildMarket(content_));
  } else {
    auto* same = new QCheckBox(tsTx(l, "Same time every day", "Même heure tous les jours",
                                  "В одно и то же время каждый день"),
                               content_);
    same->setObjectName("timeSlotSameEveryDay");
    // Checked before the connection is made: toggled also fires on setChecked, and a report from
    // here would start another render inside this one.
    same->setChecked(view.sameEveryDay);
    connect(same, &QCheckBox::toggled, this, [this](bool on) { report(time_slot::toggleSameEveryDay(params_, on)); });
    column->addWidget(same);
    column->addWidget(view.sameEveryDay ? buildUniform(content_) : buildDaily(content_));
  }
  layout()->addWidget(content_);
}

// The list position doubles as the index into kMarketCalendars, so the entries must be added in
// that array's order.
QWidget* TimeSlotParametersEditor::buildMarket(QWidget* parent) {
  const Language l = language_;
  const TimeSlotView view = readTimeSlot(params_);
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 8, 0, 0);
  column->addWidget(new QLabel(tsTx(l, "Follow Official Market Hours", "Suivre les horaires officiels du marché",
                                  "Следовать официальным часам торгов"),
                               box));
  auto* calendars = new QComboBox(box);
  calendars->setObjectName("timeSlotCalendar");
  // A calendar that is not in the array leaves the first entry selected.
  int current = 0;
  for (int i = 0; i < static_cast<int>(std::size(kMarketCalendars)); ++i) {
    calendars->addItem(qs(marketCalendarTitle(kMarketCalendars[i], l)));
    if (kMarketCalendars[i] == view.calendar) current = i;
  }
  calendars->setCurrentIndex(current);
  // activated answers to the user's choice only, so the setCurrentIndex above reports nothing.
  connect(calendars, &QComboBox::activated, this, [this](int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kMarketCalendars))) return;
    report(time_slot::setMarketCalendar(params_, kMarketCalendars[index]));
  });
  column->addWidget(calendars);
  // The label's markup makes it rich text, so title and description are escaped to show characters
  // such as & and < literally. Passing both to one arg call keeps a "%2" inside the title from
  // being replaced.
  auto* info = new QLabel(QStringLiteral("\u2139 <b>%1</b><br>%2")
                              .arg(qs(marketCalendarTitle(view.calendar, l)).toHtmlEscaped(),
                                   qs(marketCalendarDescription(view.calendar, l)).toHtmlEscaped()),
                          box);
  info->setObjectName("timeSlotCalendarInfo");
  info->setWordWrap(true);
  info->setStyleSheet(QStringLiteral("padding: 8px; border-radius: 8px; background: rgba(99,102,241,25);"));
  column->addWidget(info);
  return box;
}

// One start and end time, then presets and a button per weekday for the days on which the range
// applies.
QWidget* TimeSlotParametersEditor::buildUniform(QWidget* parent) {
  const Language l = language_;
  const TimeSlotView view = readTimeSlot(params_);
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 4, 0, 0);
  auto* cards = new QHBoxLayout;
  const auto card = [&](const QString& caption, const char* name, int hour, int minute, bool start) {
    auto* button = new QPushButton(QStringLiteral("\u25F7 %1\n%2").arg(caption, tsHm(hour, minute)), box);
    button->setObjectName(QLatin1String(name));
    button->setMinimumHeight(52);
    connect(button, &QPushButton::clicked, this, [this, hour, minute, start] {
      // Without a picker, or when the user cancels, the result is empty and nothing is reported.
      // start decides which of the two ends the picked time goes to.
      const auto picked = picker_ ? picker_(this, hour, minute) : std::nullopt;
      if (!picked) return;
      report(start ? time_slot::updateStartTime(params_, picked->first, picked->second)
                   : time_slot::updateEndTime(params_, picked->first, picked->second));
    });
    cards->addWidget(button, 1);
  };
  card(tsTx(l, "Start Time", "Heure de début", "Время начала"), "timeSlotStart", view.startHour, view.startMinute, true);
  cards->addWidget(new QLabel(QStringLiteral("\u2192"), box));
  card(tsTx(l, "End Time", "Heure de fin", "Время окончания"), "timeSlotEnd", view.endHour, view.endMinute, false);
  column->addLayout(cards);
  // The note appears for a range that runs into the next day, such as 22:00 to 06:00.
  if (crossesMidnight(view.startHour, view.startMinute, view.endHour, view.endMinute)) {
    auto* overnight = new QLabel(QStringLiteral("\u263E ") + tsTx(l, "Overnight range (crosses midnight)",
                                                                    "Plage nocturne (traverse minuit)",
                                                                    "Ночной интервал (переход через полночь)"),
                                 box);
    overnight->setObjectName("timeSlotOvernight");
    overnight->setStyleSheet(QStringLiteral("padding: 2px 8px; border-radius: 6px; background: rgba(245,158,11,40);"));
    column->addWidget(overnight, 0, Qt::AlignLeft);
  }
  auto* presets = new QHBoxLayout;
  presets->addWidget(new QLabel(tsTx(l, "Active Weekdays", "Jours actifs de la semaine", "Рабочие дни недели"), box));
  presets->addStretch();
  // days is copied into the handler, because the vector passed in is gone once the helper returns.
  const auto preset = [&](const QString& label, const char* name, std::vector<int> days) {
    auto* chip = new QPushButton(label, box);
    chip->setObjectName(QLatin1String(name));
    chip->setFlat(true);
    connect(chip, &QPushButton::clicked, this,
            [this, days] { report(time_slot::setPresetWeekdays(params_, days)); });
    presets->addWidget(chip);
  };
  preset(tsTx(l, "Mon - Fri", "Lun - Ven", "Пн – Пт"), "timeSlotPresetWeekdays", {1, 2, 3, 4, 5});
  preset(tsTx(l, "Weekend", "Week-end", "Выходные"), "timeSlotPresetWeekend", {6, 7});
  preset(tsTx(l, "All Days", "Tous les jours", "Все дни"), "timeSlotPresetAll", {1, 2, 3, 4, 5, 6, 7});
  column->addLayout(presets);
  auto* pills = new QHBoxLayout;
  pills->setSpacing(4);
  for (int day = 1; day <= 7; ++day) {
    auto* pill = new QPushButton(QLatin1String(tsKDayLabels[day - 1]), box);
    pill->setObjectName(QStringLiteral("timeSlotDay%1").arg(day));
    pill->setCheckable(true);
    const bool selected = view.weekdays.contains(day);
    pill->setChecked(selected);
    pill->setFixedHeight(30);
    pill->setToolTip(qs(toWeekdayName(day, l)));
    pill->setStyleSheet(selected ? QStringLiteral("QPushButton { border: 1.5px solid palette(highlight); border-radius: 8px;"
                                                  " background: rgba(99,102,241,40); font-weight: 500; }")
                                 : QStringLiteral("QPushButton { border: 1px solid rgba(128,128,128,60); border-radius: 8px;"
                                                  " font-size: 11px; }"));
    // The toggle works on params_, not on the button's own checked state; the next render sets the
    // button from the stored days.
    connect(pill, &QPushButton::clicked, this, [this, day] { report(time_slot::toggleWeekday(params_, day)); });
    pills->addWidget(pill, 1);
  }
  column->addLayout(pills);
  return box;
}

// One grid row per day: check box, label, start, arrow, end, overnight sign, and in the last
// column either the copy button or the inactive note.
QWidget* TimeSlotParametersEditor::buildDaily(QWidget* parent) {
  const Language l = language_;
  const DailySchedule schedule = readTimeSlot(params_).daily;
  auto* box = new QWidget(parent);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 4, 0, 0);
  for (int day = 1; day <= 7; ++day) {
    const auto found = schedule.find(day);
    // A day missing from the schedule is shown with the default range, and an edit of it reports a
    // complete range for that day.
    const DayTimeRange range = found == schedule.end() ? DayTimeRange{} : found->second;
    const int r = day - 1;
    auto* enabled = new QCheckBox(box);
    enabled->setObjectName(QStringLiteral("timeSlotDailyEnabled%1").arg(day));
    // Set before connecting, so that drawing an enabled day does not report a change.
    enabled->setChecked(range.enabled);
    // The handler copies range and changes only the enabled flag, so the day's times are passed
    // along when it is switched off or on.
    connect(enabled, &QCheckBox::toggled, this, [this, day, range](bool on) {
      report(time_slot::updateDailyDay(params_, day, range.copyWith(on)));
    });
    grid->addWidget(enabled, r, 0);
    auto* label = new QLabel(QLatin1String(tsKDayLabels[day - 1]), box);
    label->setFixedWidth(44);
    label->setStyleSheet(range.enabled ? QStringLiteral("font-weight: 500;") : QStringLiteral("font-size: 11px; color: gray;"));
    grid->addWidget(label, r, 1);
    // A disabled day offers no time or copy buttons; only its check box can change it.
    if (!range.enabled) {
      auto* inactive = new QLabel(tsTx(l, "INACTIVE", "INACTIF", "НЕАКТИВЕН"), box);
      inactive->setObjectName(QStringLiteral("timeSlotDailyInactive%1").arg(day));
      inactive->setStyleSheet(QStringLiteral("color: gray;"));
      grid->addWidget(inactive, r, 6, Qt::AlignRight);
      continue;
    }
    const auto chip = [&](bool start, int column) {
      const int hour = start ? range.startHour : range.endHour;
      const int minute = start ? range.startMinute : range.endMinute;
      auto* button = new QPushButton(QStringLiteral("\u25F7 ") + tsHm(hour, minute), box);
      button->setObjectName(QStringLiteral("timeSlotDaily%1%2").arg(start ? QStringLiteral("Start") : QStringLiteral("End")).arg(day));
      connect(button, &QPushButton::clicked, this, [this, day, range, start, hour, minute] {
        const auto picked = picker_ ? picker_(this, hour, minute) : std::nullopt;
        if (!picked) return;
        // copyWith takes the enabled flag, start hour and minute, then end hour and minute; an
        // empty argument keeps the old value. An end of 17:30 therefore passes three empty ones
        // before 17 and 30.
        const DayTimeRange next = start ? range.copyWith(std::nullopt, picked->first, picked->second)
                                        : range.copyWith(std::nullopt, std::nullopt, std::nullopt, picked->first,
                                                         picked->second);
        report(time_slot::updateDailyDay(params_, day, next));
      });
      grid->addWidget(button, r, column);
    };
    chip(true, 2);
    grid->addWidget(new QLabel(QStringLiteral("\u2192"), box), r, 3);
    chip(false, 4);
    if (range.wraps()) {
      auto* overnight = new QLabel(QStringLiteral("\u263E"), box);
      overnight->setToolTip(tsTx(l, "Overnight range (crosses midnight)", "Plage nocturne (traverse minuit)",
                               "Ночной интервал (переход через полночь)"));
      grid->addWidget(overnight, r, 5);
    }
    auto* copy = new QToolButton(box);
    copy->setObjectName(QStringLiteral("timeSlotDailyCopy%1").arg(day));
    copy->setText(QStringLiteral("\u2750"));
    copy->setToolTip(tsTx(l, "Copy to all", "Copier sur tous", "Применить ко всем"));
    connect(copy, &QToolButton::clicked, this, [this, day] {
      // An empty result means there is nothing to report, so the panel is left as it is.
      if (auto next = time_slot::copyTimeToAllDays(params_, day)) report(*next);
    });
    grid->addWidget(copy, r, 6, Qt::AlignRight);
  }
  // The last column takes the spare width, which keeps the times together on the left and the copy
  // button or note at the right edge.
  grid->setColumnStretch(6, 1);
  return box;
}

}  // namespace zedevid
