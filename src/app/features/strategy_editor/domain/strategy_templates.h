#pragma once

// Ready-made conditions: five composite presets and five reason templates. A template names the
// indicator kinds it reads; building it binds each to the strategy's indicator of that kind (fast
// and slow moving averages to the first and second EMA) and adds the indicator first when the
// strategy has none, so the built rules read a real indicator. Every build makes fresh ids.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/l10n/language.h"
#include "domain/models/conditions/composite_condition_string.h"
#include "domain/models/indicators/indicator_settings.h"

namespace zedevid {

// What a build gives: the conditions, and the indicators to add to the strategy before them.
struct TemplateBuild {
  std::vector<CompositeConditionString> composites;
  std::vector<IndicatorSettings> addedIndicators;
};
using TemplateBuilder = std::function<TemplateBuild(const std::vector<IndicatorSettings>& strategyIndicators)>;

struct CompositeConditionTemplateItem {
  std::string title;
  std::string description;
  std::string icon;
  TemplateBuilder build;  // one composite
};

struct ReasonTemplateItem {
  std::string title;
  std::string description;
  std::string icon;
  TemplateBuilder build;
};

class StrategyTemplatesLibrary {
 public:
  static std::vector<CompositeConditionTemplateItem> getCompositeTemplates(Language language);
  static std::vector<ReasonTemplateItem> getReasonTemplates(Language language);
};

// A composite's name as a template wrote it ("RSI Oversold Level", stored in English), in
// `language`; none for any other name, which is the trader's own.
std::optional<std::string> templateCompositeNameIn(std::string_view stored, Language language);

namespace template_texts {
std::string compositeDialogTitle(Language language);
std::string compositeDialogSubtitle(Language language);
std::string reasonDialogTitle(Language language);
std::string reasonDialogSubtitle(Language language);
std::string applyTemplate(Language language);
std::string cancel(Language language);
std::string templateApplied(Language language);
}  // namespace template_texts

}  // namespace zedevid
