/*
 * Checks the typed confirmation locally, then asks the account controller to delete and publishes
 * each step through the observable state. An account with a password only needs non-empty input
 * here, while the others must type the confirmation word, compared after both sides pass through
 * the upper-casing helpers. The answer arrives in a callback that may outlive the controller, so
 * it checks the `alive_` token before touching any member.
 */
#include "app/features/authentication/application/delete_account_controller.h"

#include <cstdint>

#include "app/core/errors/exception_text.h"
#include "domain/core/text.h"

namespace zedevid {

std::string_view deleteConfirmationWord(Language language) {
  return Tr{"DELETE", "SUPPRIMER", "УДАЛИТЬ"}.in(language);
}

namespace {

void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Each range sits at a fixed distance from its capitals: é (0xE9) becomes É (0xC9), and ё (0x451)
// becomes Ё (0x401). 0xF7 is the division sign and has no case; ß (0xDF) and ÿ (0xFF) fall outside
// the ranges and stay as they are.
std::uint32_t deleteAccountControllerUpper(std::uint32_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1 letters
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;             // а..я
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;             // ѐ..џ, ё among them
  return c;
}

}  // namespace

std::string toUpperLatinCyrillic(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length; 0 stands for a stray continuation byte or a
    // four-byte lead. A sequence cut off by the end of the text is copied byte by byte too, so the
    // loop always advances.
    const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 0;
    if (n == 0 || i + n > text.size()) {
      out.push_back(text[i++]);  // four-byte and broken sequences are copied as they are
      continue;
    }
    // Worked case: я is D1 8F, so 0x11 shifted by six plus 0x0F gives 0x44F; its capital 0x42F is
    // written back as D0 AF.
    std::uint32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : (b & 0x0F);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    appendUtf8(out, deleteAccountControllerUpper(c));
    i += n;
  }
  return out;
}

bool deletionRequiresPassword(const std::optional<AuthUser>& user) {
  return !user || signInProvider(*user) == "email";
}

DeleteAccountController::Messages DeleteAccountController::messagesFor(Language language) {
  return {std::string(Tr{"Enter your password to confirm", "Saisissez votre mot de passe pour confirmer",
                         "Введите Ваш пароль для подтверждения"}
                          .in(language)),
          std::string(Tr{"Incorrect password. Please try again.", "Mot de passe incorrect. Veuillez réessayer.",
                         "Неверный пароль. Пожалуйста, повторите попытку."}
                          .in(language)),
          std::string(Tr{"Confirmation phrase does not match.", "La phrase de confirmation ne correspond pas.",
                         "Фраза подтверждения не совпадает."}
                          .in(language))};
}

DeleteAccountController::~DeleteAccountController() { *alive_ = false; }

void DeleteAccountController::deleteAccount(std::string_view input, bool requiresPassword,
                                            std::string_view confirmationWord, const Messages& messages,
                                            Language language) {
  const std::string trimmed(trim(input));
  const auto reject = [this](const std::string& message) {
    // Starting from the current state changes only the message, and leaves the loading and deleted
    // flags alone.
    DeleteAccountState next = state_.value();
    next.errorMessage = message;
    state_.set(std::move(next));
  };
  if (!requiresPassword) {
    // Both sides are raised, so "delete" matches "DELETE" and "удалить" matches "УДАЛИТЬ".
    if (toUpperLatinCyrillic(trimmed) != toUpperLatinCyrillic(confirmationWord)) return reject(messages.phraseMismatch);
  } else if (trimmed.empty()) {
    return reject(messages.emptyPassword);
  }
  // Loading is set before the call, so an answer delivered during the call is not overwritten by
  // it.
  state_.set(DeleteAccountState{true, std::nullopt, false});
  const std::weak_ptr<bool> alive = alive_;
  // Copied because `messages` is the caller's reference and may be gone when the answer arrives.
  const std::string wrong = messages.wrongPassword;
  auth_.deleteAccount(requiresPassword ? std::optional<std::string>(trimmed) : std::nullopt,
                      [this, alive, wrong, language](const Result<Unit>& result) {
                        // The token expires with the controller; a late answer then ends here
                        // without using `this`.
                        if (!alive.lock()) return;
                        if (result) return state_.set(DeleteAccountState{false, std::nullopt, true});
                        const AppExceptionPtr& error = result.error();
                        const bool wrongPassword = dynamic_cast<const WrongPasswordException*>(error.get()) != nullptr;
                        state_.set(DeleteAccountState{
                            false, wrongPassword ? wrong : getExceptionString(*error, language), false});
                      });
}

}  // namespace zedevid
