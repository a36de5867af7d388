#pragma once

// The constant catalogue of AI models with provider, context size, output limit and price, and the
// lookups over it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/core/json_fwd.h"
#include "domain/models/ai/ai_provider.h"

namespace zedevid {

class AiModelInfo {
 public:
  struct Fields {
    std::string id;
    std::string displayName;
    AiProviderType provider = AiProviderType::openai;
    double costPer1kTokens = 0.0;
    bool isDefault = false;
    std::int64_t contextWindowTokens = 128000;
    std::int64_t maxOutputTokens = 8192;
    bool supportsStructuredJson = true;
    bool isQuantOptimized = false;

    bool operator==(const Fields&) const = default;
  };
  explicit AiModelInfo(Fields fields) : f_(std::move(fields)) {}
  const std::string& id() const { return f_.id; }
  const std::string& displayName() const { return f_.displayName; }
  AiProviderType provider() const { return f_.provider; }
  double costPer1kTokens() const { return f_.costPer1kTokens; }
  bool isDefault() const { return f_.isDefault; }
  std::int64_t contextWindowTokens() const { return f_.contextWindowTokens; }
  std::int64_t maxOutputTokens() const { return f_.maxOutputTokens; }
  bool supportsStructuredJson() const { return f_.supportsStructuredJson; }
  bool isQuantOptimized() const { return f_.isQuantOptimized; }

  // The nine fields in order; "provider" by name.
  Json toJson() const;

  bool operator==(const AiModelInfo& other) const { return f_ == other.f_; }
  std::size_t hash() const;

 private:
  Fields f_;
};

struct AiModelCatalog {
  // The eighteen models, in catalogue order.
  static const std::vector<AiModelInfo>& models();

  // By id or display name ignoring case, then by prefix either way; old Gemini names find the
  // current Flash model.
  static std::optional<AiModelInfo> findModel(std::string_view modelId);
  // openai for none or blank text; the provider of the catalogue model, else read from the id.
  static AiProviderType deduceProvider(std::optional<std::string_view> modelId);
  static std::vector<AiModelInfo> getModelsForProvider(AiProviderType provider);
  // All models, those whose provider has a non-blank key first, each group in catalogue order.
  static std::vector<AiModelInfo> prioritizedModels(const std::map<AiProviderType, std::optional<std::string>>& keys);
  // US dollars per token for cost estimates.
  static double getCostPerToken(std::optional<std::string_view> modelId);
};

}  // namespace zedevid

template <>
struct std::hash<zedevid::AiModelInfo> {
  std::size_t operator()(const zedevid::AiModelInfo& m) const noexcept { return m.hash(); }
};
