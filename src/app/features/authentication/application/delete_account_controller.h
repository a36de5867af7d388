#pragma once

// The state behind the settings' account-deletion dialog: the local checks of the typed input (the
// password of an e-mail account, the confirmation word of an identity-provider account), then the
// deletion through the account controller, with its outcome as a message or the deleted flag. A
// rejected input never reaches the backend. One controller per opening of the dialog. Loop thread only.

#include <optional>
#include <string>
#include <string_view>

#include "app/features/authentication/application/auth_controller.h"
#include "app/core/l10n/language.h"

namespace zedevid {

struct DeleteAccountState {
  bool isLoading = false;
  std::optional<std::string> errorMessage;
  bool isDeleted = false;
  bool operator==(const DeleteAccountState&) const = default;
};

// The word an identity-provider account types to confirm: "DELETE", "SUPPRIMER", "УДАЛИТЬ".
std::string_view deleteConfirmationWord(Language language);
// Upper case of Latin (with the Latin-1 letters) and Cyrillic text; other characters are kept.
std::string toUpperLatinCyrillic(std::string_view text);
// A password is asked of an e-mail account, of one without a provider and when nobody is known.
bool deletionRequiresPassword(const std::optional<AuthUser>& user);

class DeleteAccountController {
 public:
  struct Messages {
    std::string emptyPassword;
    std::string wrongPassword;
    std::string phraseMismatch;
  };
  // The dialog's three messages in the language.
  static Messages messagesFor(Language language);

  explicit DeleteAccountController(AuthController& auth) : auth_(auth) {}
  ~DeleteAccountController();

  Observable<DeleteAccountState>& state() { return state_; }

  // `language`: the text of a failure other than a wrong password.
  void deleteAccount(std::string_view input, bool requiresPassword, std::string_view confirmationWord,
                     const Messages& messages, Language language);

 private:
  AuthController& auth_;
  Observable<DeleteAccountState> state_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zedevid
