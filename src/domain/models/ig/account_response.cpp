#include "domain/models/ig/account_response.h"

#include <nlohmann/json.hpp>

#include "domain/models/record_codec.h"
#include "domain/models/record_text.h"

namespace zedevid {

Json AccountBalances::toMap() const {
  Json m = Json::object();
  m["available"] = available_;
  m["balance"] = balance_;
  m["deposit"] = deposit_;
  m["profitLoss"] = profitLoss_;
  return m;
}

std::string AccountBalances::toString() const {
  return RecordText("AccountBalances")
      .add("available", available_)
      .add("balance", balance_)
      .add("deposit", deposit_)
      .add("profitLoss", profitLoss_)
      .str();
}

Json AccountResponse::toMap() const {
  Json m = Json::object();
  m["accountAlias"] = optionalJson(f_.accountAlias);
  m["accountId"] = f_.accountId;
  m["accountName"] = f_.accountName;
  m["accountType"] = enumName(f_.accountType);
  m["balance"] = f_.balance.toMap();
  m["canTransferFrom"] = f_.canTransferFrom;
  m["canTransferTo"] = f_.canTransferTo;
  m["currency"] = f_.currency;
  m["preferred"] = f_.preferred;
  m["status"] = enumName(f_.status);
  return m;
}

Json AccountResponse::toJson() const { return toMap(); }

std::string AccountResponse::toString() const {
  return RecordText("AccountResponse")
      .add("accountAlias", f_.accountAlias)
      .add("accountId", f_.accountId)
      .add("accountName", f_.accountName)
      .add("accountType", f_.accountType)
      .add("balance", f_.balance)
      .add("canTransferFrom", f_.canTransferFrom)
      .add("canTransferTo", f_.canTransferTo)
      .add("currency", f_.currency)
      .add("preferred", f_.preferred)
      .add("status", f_.status)
      .str();
}

}  // namespace zedevid
