/*
 * Holds the wording as compile-time `Tr` constants, so including it adds no start-up work and all
 * translation units share one object per phrase. A language is told by its position alone: two
 * swapped translations still compile and simply show up in the wrong language. Some sentences are
 * cut into pieces that the screen has to join in a fixed order, and the spaces and quotes at the
 * cuts belong to the pieces. Accented and Cyrillic letters stand directly in narrow literals, so
 * the encoding of the source must stay the one its reader decodes.
 */
#pragma once

// The texts of the authentication screens in English, French and Russian, written once.

#include "app/core/l10n/language.h"

namespace zedevid::authentication_texts {

inline constexpr Tr kSignOutTitle{"Sign Out", "Se déconnecter", "Выход из системы"};
// French spelling puts a space before a question mark, exclamation mark or colon, so these spaces
// in the French texts are not stray and should survive an edit.
inline constexpr Tr kSignOutBody{"Are you sure you want to sign out of your account?",
                          "Êtes-vous sûr de vouloir vous déconnecter de votre compte ?",
                          "Вы уверены, что хотите выйти из своего аккаунта?"};
inline constexpr Tr kCancel{"Cancel", "Annuler", "Отмена"};
inline constexpr Tr kDeleteTitle{"Delete Account Permanently", "Supprimer définitivement le compte", "Удалить аккаунт навсегда"};
inline constexpr Tr kDeleteSubtitle{"Permanently erase your account and all data",
                             "Effacer définitivement votre compte et toutes vos données",
                             "Безвозвратно стереть Ваш аккаунт и все данные"};
// Neighbouring literals join into one string, and only a comma starts the next language. The
// compiler adds no space at a join, so each broken line ends with its own; without it the English
// would read "willbe". A lost comma would fuse two languages.
inline constexpr Tr kIrreversible{
    "This action is irreversible. All your strategies, connected broker API keys, trading logs, and personal data will "
    "be permanently wiped.",
    "Cette action est irréversible. Toutes vos stratégies, clés API de courtiers connectés, journaux de trading et "
    "données personnelles seront définitivement effacés.",
    "Это действие необратимо. Все Ваши стратегии, подключенные API-ключи брокеров, торговые логи и персональные данные "
    "будут безвозвратно удалены."};
// Meant for a user with a runner online or paused, as reported by `watchActiveRunners`. It
// promises an immediate emergency stop and disconnected brokers, so it has to change along with
// what a deletion does to live runners.
inline constexpr Tr kActiveRunners{
    "You currently have active trading runner instances. Deleting your account will immediately signal an emergency "
    "stop to all live bots and disconnect your brokers.",
    "Vous avez actuellement des instances de runner de trading actives. La suppression de votre compte enverra "
    "immédiatement un signal d'arrêt d'urgence à tous les bots en direct et déconnectera vos courtiers.",
    "У Вас есть активные запущенные раннеры. Удаление аккаунта немедленно вызовет сигнал аварийной остановки для всех "
    "активных ботов и отключит Ваших брокеров."};
// First half of a prompt with the word to type in the middle; it ends with the opening quote. For
// a word X the English pieces give: Type "X" to confirm deletion.
inline constexpr Tr kTypeBefore{"Type \"", "Tapez \"", "Введите \""};
// Starts with the closing quote and the space after it. A change of quote style has to be made
// here and in `kTypeBefore` together, in all three languages.
inline constexpr Tr kTypeAfter{"\" to confirm deletion", "\" pour confirmer la suppression", "\" для подтверждения удаления"};
inline constexpr Tr kShow{"Show", "Afficher", "Показать"};
inline constexpr Tr kHide{"Hide", "Masquer", "Скрыть"};
// Worded as a finished fact, so it fits only once the deletion has succeeded, not while the
// request is running.
inline constexpr Tr kDeleted{"Your account has been deleted successfully.", "Votre compte a été supprimé avec succès.",
                      "Ваш аккаунт успешно удален."};
inline constexpr Tr kLoginTitle{"Terminal Login", "Connexion au Terminal", "Вход в терминал"};
inline constexpr Tr kLoginSubtitle{"Enter your secure credentials to initialize your trading session.",
                            "Saisissez vos identifiants sécurisés pour initialiser votre session de trading.",
                            "Введите свои учетные данные для запуска торговой сессии."};
inline constexpr Tr kEmail{"Email", "E-mail", "Email"};
// The sample address is translated for French only; Russian repeats the English one. It is an
// example to show, not a value to submit.
inline constexpr Tr kEmailHint{"name@company.com", "nom@domaine.com", "name@company.com"};
inline constexpr Tr kPassword{"Password", "Mot de passe", "Пароль"};
inline constexpr Tr kLogIn{"Log In to Terminal", "Se connecter au Terminal", "Войти в терминал"};
inline constexpr Tr kRecoveryLink{"Recovery Options", "Options de récupération", "Параметры восстановления"};
// The trailing space separates the question from `kRegister`, which follows it as a piece of its
// own; trimming it would glue the two together.
inline constexpr Tr kRegisterPrompt{"Don't have an enterprise account? ", "Vous n'avez pas de compte entreprise ? ",
                             "Нет корпоративного аккаунта? "};
inline constexpr Tr kRegister{"Register", "S'inscrire", "Зарегистрироваться"};
// Opens a sentence continued by `kTerms`, `kAnd` and `kPrivacy`, in that order. In English: "By
// signing in, you agree to our Terms of Service and Privacy Policy". The pieces are separate, so
// the two document names can be handled apart from the plain words.
inline constexpr Tr kLegalSignIn{"By signing in, you agree to our ", "En vous connectant, vous acceptez nos ",
                          "Выполняя вход, Вы соглашаетесь с нашими "};
// The sign-up variant of the opening; it must keep a grammar that fits the same three following
// pieces as `kLegalSignIn`.
inline constexpr Tr kLegalSignUp{"By signing up, you agree to our ", "En vous inscrivant, vous acceptez nos ",
                          "Регистрируясь, вы соглашаетесь с нашими "};
// The Russian names here and in `kPrivacy` are in the instrumental case that the opening demands,
// so they do not serve as standalone titles of the documents.
inline constexpr Tr kTerms{"Terms of Service", "Conditions d'utilisation", "Условиями обслуживания"};
// Carries a space on both sides, since the neighbouring names have none at their ends.
inline constexpr Tr kAnd{" and ", " et ", " и "};
inline constexpr Tr kPrivacy{"Privacy Policy", "Politique de confidentialité", "Политикой конфиденциальности"};
inline constexpr Tr kEmailError{"Please enter a valid email address.", "Veuillez saisir une adresse e-mail valide.",
                         "Пожалуйста, введите корректный адрес эл. почты."};
// The minimum of 6 is written out in each language, so a new limit means editing three strings as
// well as the check.
inline constexpr Tr kPasswordError{"Password must be at least 6 characters long.",
                            "Le mot de passe doit comporter au moins 6 caractères.",
                            "Пароль должен содержать не менее 6 символов."};
inline constexpr Tr kSignUpTitle{"Create Account", "Créer un compte", "Создать аккаунт"};
inline constexpr Tr kSignUpSubtitle{"Sign up to get started.", "Inscrivez-vous pour commencer.",
                             "Зарегистрируйтесь, чтобы начать работу."};
inline constexpr Tr kBackToLogin{"Back to Login", "Retour à la connexion", "Назад ко входу"};
inline constexpr Tr kFirstName{"First Name", "Prénom", "Имя"};
inline constexpr Tr kLastName{"Last Name", "Nom", "Фамилия"};
inline constexpr Tr kNext{"Next", "Suivant", "Далее"};
inline constexpr Tr kPhone{"Phone Number", "Numéro de téléphone", "Номер телефона"};
inline constexpr Tr kConfirmPassword{"Confirm Password", "Confirmer le mot de passe", "Подтвердите пароль"};
inline constexpr Tr kBack{"Back", "Retour", "Назад"};
// Names only the two name fields, while `kDataMissing` speaks of all fields; the narrower text
// tells the user where to look.
inline constexpr Tr kNamesMissing{"Please enter your first and last name.", "Veuillez saisir votre prénom et votre nom.",
                           "Пожалуйста, введите Ваши имя и фамилию."};
inline constexpr Tr kDataMissing{"Please fill in all fields.", "Veuillez remplir tous les champs.",
                          "Пожалуйста, заполните все поля."};
inline constexpr Tr kPasswordsDiffer{"Passwords do not match.", "Les mots de passe ne correspondent pas.", "Пароли не совпадают."};
inline constexpr Tr kSignUpDone{"Sign up successful!", "Inscription réussie !", "Регистрация прошла успешно!"};
// Unlike `kSignUpDone`, this says that the account exists but the address still awaits
// confirmation. Showing the plain success text in that case would leave the user without the step
// needed before logging in.
inline constexpr Tr kConfirmAddress{"Account created. Please confirm your email address with the link we sent, then log in.",
                             "Compte créé. Veuillez confirmer votre adresse e-mail avec le lien envoyé, puis connectez-vous.",
                             "Аккаунт создан. Подтвердите адрес эл. почты по ссылке из письма, затем войдите."};
inline constexpr Tr kRecoverySubtitle{"Enter your email to receive a recovery link.",
                               "Saisissez votre e-mail pour recevoir un lien de récupération.",
                               "Введите адрес эл. почты для получения ссылки на восстановление."};
// The capitals are in the text itself and do not depend on a font setting; `kEmail` is the
// mixed-case label.
inline constexpr Tr kWorkEmail{"WORK EMAIL", "E-MAIL PROFESSIONNEL", "РАБОЧИЙ EMAIL"};
inline constexpr Tr kSendLink{"Send Recovery Link", "Envoyer le lien de récupération", "Отправить ссылку для восстановления"};
inline constexpr Tr kPasteLinkLabel{"Already have the link? Paste it here", "Vous avez déjà le lien ? Collez-le ici",
                                     "Уже получили ссылку? Вставьте её сюда"};
// Shows the two forms of link a user may paste, a web address or one with the application's own
// scheme. Only the word between them is translated; the scheme must read the same in each
// language.
inline constexpr Tr kPasteLinkHint{"https://… or zedevid://…", "https://… ou zedevid://…", "https://… или zedevid://…"};
inline constexpr Tr kOpenLink{"Open Link", "Ouvrir le lien", "Открыть ссылку"};
// Speaks of where a link comes from, not of its age, so it does not suit a genuine link that has
// expired.
inline constexpr Tr kNotAuthLink{"This is not a link from our e-mail.", "Ce lien ne vient pas de notre e-mail.",
                                 "Это не ссылка из нашего письма."};
// Confirming an address is not a sign-in: the text sends the user on to log in, so it suits a
// state without a session.
inline constexpr Tr kAddressConfirmed{"Your address is confirmed. You can sign in now.",
                                      "Votre adresse est confirmée. Vous pouvez vous connecter.",
                                      "Адрес подтверждён. Теперь можно войти."};
inline constexpr Tr kLinkSent{"Recovery link sent! Please check your email inbox.",
                       "Lien de récupération envoyé ! Veuillez vérifier votre boîte de réception.",
                       "Ссылка для восстановления отправлена! Пожалуйста, проверьте свой почтовый ящик."};
inline constexpr Tr kNewPasswordTitle{"Set New Password", "Définir un nouveau mot de passe", "Установить новый пароль"};
inline constexpr Tr kNewPasswordSubtitle{"Enter your new password below to regain access to your terminal.",
                                  "Saisissez votre nouveau mot de passe ci-dessous pour rétablir l'accès à votre terminal.",
                                  "Введите новый пароль ниже, чтобы восстановить доступ к Вашему терминалу."};
inline constexpr Tr kNewPassword{"New Password", "Nouveau mot de passe", "Новый пароль"};
inline constexpr Tr kConfirmNewPassword{"Confirm New Password", "Confirmer le nouveau mot de passe", "Подтвердите новый пароль"};
inline constexpr Tr kUpdatePassword{"Update Password", "Mettre à jour le mot de passe", "Обновить пароль"};
inline constexpr Tr kCancelRecovery{"Cancel & Back to Login", "Annuler et retourner à la connexion", "Отмена и назад ко входу"};
// For an input left empty; one that is filled but too short is the case of `kPasswordError`.
inline constexpr Tr kEmptyPassword{"Please enter a new password.", "Veuillez saisir un nouveau mot de passe.",
                            "Пожалуйста, введите новый пароль."};
inline constexpr Tr kUpdated{"Password updated successfully!", "Mot de passe mis à jour avec succès !", "Пароль успешно обновлен!"};
inline constexpr Tr kOr{"OR", "OU", "ИЛИ"};
inline constexpr Tr kGoogle{"Continue with Google", "Continuer avec Google", "Продолжить через Google"};
inline constexpr Tr kApple{"Continue with Apple", "Continuer avec Apple", "Продолжить через Apple"};
// The line break is part of each translation and placed by hand, giving two lines in every
// language. A new wording needs its own break at a point that suits its length.
inline constexpr Tr kHeadline{"Strategies that\nbelong to you.", "Des stratégies qui\nvous appartiennent.",
                       "Стратегии, которые\nпринадлежат вам."};
inline constexpr Tr kSubHeadline{"Use every strategy you want,\nwith the best tools available.",
                          "Utilisez toutes les stratégies souhaitées,\navec les meilleurs outils disponibles.",
                          "Используйте любые нужные стратегии\nс лучшими доступными инструментами."};
// Shares its wording up to the colon with `kStatusOffline`, so that only the state changes when
// one replaces the other; edit the two as a pair.
inline constexpr Tr kStatus{"NEURAL LINK: ACTIVE", "LIAISON NEURONALE : ACTIVE", "НЕЙРОСВЯЗЬ: АКТИВНА"};
inline constexpr Tr kStatusOffline{"NEURAL LINK: OFFLINE", "LIAISON NEURONALE : HORS LIGNE", "НЕЙРОСВЯЗЬ: НЕТ СВЯЗИ"};
// Ends in a space because the measured value is appended to it.
inline constexpr Tr kLatency{"LATENCY: ", "LATENCE : ", "ЗАДЕРЖКА: "};
// Describes a failure at start-up, in the past tense; a connection lost later is a different case,
// nearer to `kStatusOffline`.
inline constexpr Tr kNoBackend{"The server could not be reached at start-up: signing in and everything stored online are unavailable.",
                        "Le serveur était injoignable au démarrage : la connexion et les données en ligne sont indisponibles.",
                        "Сервер был недоступен при запуске: вход и данные в сети недоступны."};

}  // namespace zedevid::authentication_texts
