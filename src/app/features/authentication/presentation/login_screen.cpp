/*
 * Builds the authentication screen: a branding side next to a scrolling form side that shows one
 * panel at a time for sign-in, sign-up, recovery or a new password. The current view lives in the
 * shared AuthScreensState: a panel sets it, the screen's listener hears the change, and showView()
 * schedules the old panel for deletion and builds the new one. Input goes from a panel to the
 * state's controller, and the controller's state changes come back through the screen to the
 * current panel's onState(). Panels create their widgets in the constructor and get their
 * translated texts in retranslate(), which runs again when the context changes. Messages belong to
 * the screen, so they can outlast the panel that caused them.
 */
#include "app/features/authentication/presentation/login_screen.h"

#include <algorithm>

#include "app/features/authentication/presentation/login_screen_parts.h"

namespace zedevid {

// ---------------------------------------------------------------------------------------------
// Panels.

class LoginScreen::Panel : public QWidget {
 public:
  // The panel is a child of the form side, so formSide_ must exist before any panel is built. This
  // constructor makes the common header; derived constructors append their own widgets below it
  // through layout_. The header labels have no text yet: applyHeader() and the derived
  // retranslate() fill them.
  Panel(LoginScreen& screen, const char* name) : QWidget(screen.formSide_), screen_(screen), shared_(screen.state_) {
    setObjectName(QString::fromLatin1(name));
    // Centred by stretches: an aligned column gets its height for the panel's whole width, not
    // for its own, so a title wrapped over two lines (French) was cut by the subtitle.
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    column_ = new QWidget(this);
    // 452 px in all: 420 for the content plus the 16 px margin that the column's layout keeps on
    // both sides.
    column_->setMaximumWidth(420 + 32);
    column_->setMinimumWidth(320);
    column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addStretch(1);
    // With 1000 parts against 1 and 1 the column takes nearly the whole row until its maximum
    // stops it; the rest goes to the two stretches and centres it. A row of 600 px gives a column
    // of 452 px with about 74 px on either side.
    row->addWidget(column_, 1000);
    row->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    layout_ = new QVBoxLayout(column_);
    layout_->setContentsMargins(16, 0, 16, 0);
    layout_->setSpacing(10);
    logo_ = roleLabel(TextStyle::heroValue, "logoBlock", column_);
    logo_->setAlignment(Qt::AlignHCenter);
    title_ = roleLabel(TextStyle::headlineMedium, "panelTitle", column_);
    subtitle_ = roleLabel(TextStyle::bodyMedium, "panelSubtitle", column_);
    layout_->addWidget(logo_);
    layout_->addWidget(title_);
    layout_->addWidget(subtitle_);
  }
  // The controller's state changed.
  virtual void onState(const AuthActionState& previous, const AuthActionState& next) {
    // Overrides call this base version first and then add what a finished action means for them.
    // The busy look follows isLoading() whether or not there was an error, and setBusy() is
    // virtual, so it reaches the buttons of the derived panel.
    if (next.hasError()) screen_.showMessage(getExceptionString(*next.error, language()), true);
    setBusy(next.isLoading());
    (void)previous;
  }
  // Sets the texts for the current language. It runs on a new panel and again on the current one
  // after a context change, so it must be repeatable. Overrides also call setBusy(loading()),
  // because a button text may be either its label or the waiting text, and a panel built during a
  // running action must start out busy.
  virtual void retranslate() = 0;
  virtual void setBusy(bool) {}
  // The large title shows beside the branding side; without that side the logo takes its place, so
  // the product name stays on the page. The subtitle shows in both cases.
  void applyHeader(bool desktop) {
    logo_->setVisible(!desktop);
    title_->setVisible(desktop);
    logo_->setText(QStringLiteral("ZEDEVID"));
  }
  void styleFields(const AppThemeStyle* style) {
    // No meta-object of its own: found as frames, then by its C++ type.
    for (auto* frame : findChildren<QFrame*>()) {
      if (auto* f = dynamic_cast<GlowTextField*>(frame)) f->setStyle(style);
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    // A click outside the fields takes the focus from all of them.
    if (QWidget* w = focusWidget()) w->clearFocus();
    QWidget::mousePressEvent(event);
  }

 protected:
  // Read from the screen at the time of the call, not stored in the panel, so validators and
  // listeners created earlier still answer in the language chosen last.
  Language language() const { return screen_.context_.language; }
  // Held apart from the screen: panels may outlive the screen's own destructor as its children.
  AuthScreensState& state() { return shared_; }
  // Asks the controller for its present state. The Enter handlers need this check because a
  // disabled button does not stop returnPressed from a text field.
  bool loading() { return state().controller().state().value().isLoading(); }
  // Like field(), it appends to layout_, so the order of the calls in a constructor is the order
  // on the page. The text is left to retranslate().
  QLabel* fieldLabel(const char* name) {
    auto* l = roleLabel(TextStyle::captionText, name, column_);
    layout_->addWidget(l);
    return l;
  }
  GlowTextField* field(const char* name, bool obscure, const char* inputName = "") {
    auto* f = new GlowTextField(QString::fromLatin1(name), obscure, column_, QString::fromLatin1(inputName));
    layout_->addWidget(f);
    return f;
  }
  // The legal line: prefix, terms, conjunction, privacy.
  QWidget* legalLine(const Tr& prefix) {
    // Two centred lines: the prefix, then the two links with the conjunction between them.
    auto* block = new QWidget(column_);
    auto* v = new QVBoxLayout(block);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    legalPrefix_ = roleLabel(TextStyle::captionText, "legalPrefix", block);
    legalPrefix_->setAlignment(Qt::AlignHCenter);
    v->addWidget(legalPrefix_);
    auto* row = new QWidget(block);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addStretch();
    terms_ = linkButton("termsLink", row);
    legalAnd_ = roleLabel(TextStyle::captionText, "legalAnd", row);
    // This label sits in a row between two links and has to stay on one line with them.
    legalAnd_->setWordWrap(false);
    privacy_ = linkButton("privacyLink", row);
    for (QWidget* w : std::initializer_list<QWidget*>{terms_, legalAnd_, privacy_}) h->addWidget(w);
    h->addStretch();
    v->addWidget(row);
    legalPrefixText_ = prefix;
    connect(terms_, &QPushButton::clicked, this, [this] { screen_.openUrl_(std::string(kLegalSite) + "/terms"); });
    connect(privacy_, &QPushButton::clicked, this, [this] { screen_.openUrl_(std::string(kLegalSite) + "/privacy"); });
    layout_->addWidget(block);
    return block;
  }
  void retranslateLegal() {
    // legalPrefix_ stands for the whole group of four widgets: legalLine() creates them together.
    // It is null in a panel without a legal line and in the first sign-up step.
    if (!legalPrefix_) return;
    legalPrefix_->setText(qs(legalPrefixText_.in(language())));
    terms_->setText(qs(authentication_texts::kTerms.in(language())));
    legalAnd_->setText(qs(authentication_texts::kAnd.in(language())));
    privacy_->setText(qs(authentication_texts::kPrivacy.in(language())));
  }
  // The "OR" line and the two provider buttons.
  void socialButtons() {
    orLine_ = roleLabel(TextStyle::captionText, "orDivider", column_);
    orLine_->setAlignment(Qt::AlignHCenter);
    google_ = new QPushButton(column_);
    google_->setObjectName(QStringLiteral("googleButton"));
    google_->setProperty("kind", QStringLiteral("outlined"));
    google_->setMinimumHeight(52);
    apple_ = new QPushButton(column_);
    apple_->setObjectName(QStringLiteral("appleButton"));
    apple_->setProperty("kind", QStringLiteral("outlined"));
    apple_->setMinimumHeight(52);
    layout_->addWidget(orLine_);
    layout_->addWidget(google_);
    layout_->addWidget(apple_);
    connect(google_, &QPushButton::clicked, this, [this] { state().signInWithOAuth(OAuthProvider::google); });
    connect(apple_, &QPushButton::clicked, this, [this] { state().signInWithOAuth(OAuthProvider::apple); });
    oauthListener_ = state().oauthLoading().listen([this](const auto&) { retranslateSocial(); });
  }
  void retranslateSocial() {
    // google_ stands for the divider and both buttons. It is null before socialButtons() has run
    // and after SignUpPanel has thrown its step away.
    if (!google_) return;
    // An optional provider: empty means that no provider sign-in is running. With google as its
    // value, the first button shows the waiting text, the second keeps its label, and both are
    // disabled so that a second sign-in can't start beside the first.
    const auto busy = state().oauthLoading().value();
    google_->setText(busy == OAuthProvider::google ? qs(kWait) : qs(authentication_texts::kGoogle.in(language())));
    apple_->setText(busy == OAuthProvider::apple ? qs(kWait) : qs(authentication_texts::kApple.in(language())));
    google_->setEnabled(!busy);
    apple_->setEnabled(!busy);
    orLine_->setText(qs(authentication_texts::kOr.in(language())));
  }
  LoginScreen& screen_;
  AuthScreensState& shared_;
  // column_ is the parent and layout_ the target for the widgets that the helpers create. The two
  // must change together, as SignUpPanel does for the parts of a step.
  QWidget* column_;
  QVBoxLayout* layout_;
  QLabel* logo_;
  QLabel* title_;
  QLabel* subtitle_;
  QLabel* legalPrefix_ = nullptr;
  QPushButton* terms_ = nullptr;
  QLabel* legalAnd_ = nullptr;
  QPushButton* privacy_ = nullptr;
  Tr legalPrefixText_{};
  QLabel* orLine_ = nullptr;
  QPushButton* google_ = nullptr;
  QPushButton* apple_ = nullptr;
  // Set by socialButtons(); SignUpPanel closes it before it drops the buttons that the listener
  // writes to.
  Subscription oauthListener_;
};

// Sign-in with an e-mail address and a password, with links to the recovery and sign-up views.
// Without a backend the panel still shows, but with a notice and a disabled button.
class LoginScreen::LoginPanel : public Panel {
 public:
  explicit LoginPanel(LoginScreen& screen) : Panel(screen, "loginPanel") {
    notice_ = roleLabel(TextStyle::warningText, "backendNotice", column_);
    notice_->setVisible(!screen.hasBackend_);
    layout_->addWidget(notice_);
    emailLabel_ = fieldLabel("emailLabel");
    email_ = field("emailField", false, "email");
    passwordLabel_ = fieldLabel("passwordLabel");
    password_ = field("passwordField", true, "password");
    submit_ = primaryButton("signIn", column_);
    layout_->addWidget(submit_);
    socialButtons();
    recovery_ = linkButton("recoveryLink", column_);
    layout_->addWidget(recovery_, 0, Qt::AlignHCenter);
    auto* registerRow = new QWidget(column_);
    auto* h = new QHBoxLayout(registerRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch();
    registerPrompt_ = roleLabel(TextStyle::captionText, "registerPrompt", registerRow);
    registerPrompt_->setWordWrap(false);
    register_ = linkButton("registerLink", registerRow);
    h->addWidget(registerPrompt_);
    h->addWidget(register_);
    h->addStretch();
    layout_->addWidget(registerRow);
    legalLine(authentication_texts::kLegalSignIn);

    // Only installs the rule; validate() is called from submit() and, after a failed attempt,
    // while typing. No value means valid, a string is the error to show.
    email_->setValidator([this](const std::string& t) -> std::optional<std::string> {
      if (AuthValidators::isValidEmail(t)) return std::nullopt;
      return std::string(authentication_texts::kEmailError.in(language()));
    });
    password_->setValidator([this](const std::string& t) -> std::optional<std::string> {
      if (AuthValidators::isValidPassword(t)) return std::nullopt;
      return std::string(authentication_texts::kPasswordError.in(language()));
    });
    connect(email_->input(), &QLineEdit::returnPressed, this, [this] { password_->input()->setFocus(); });
    // Enter must not start a second sign-in while one is running. The button needs no such test,
    // as setBusy() disables it.
    connect(password_->input(), &QLineEdit::returnPressed, this, [this] {
      if (!loading()) submit();
    });
    connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
    connect(recovery_, &QPushButton::clicked, this, [this] { state().view().set(AuthView::recovery); });
    connect(register_, &QPushButton::clicked, this, [this] { state().view().set(AuthView::signUp); });
    for (auto* f : {email_, password_}) {
      // textEdited reports typing by the user and not setText(). Errors follow the typing only
      // once a submit has failed, so a half-typed address is not marked wrong on the first try.
      connect(f->input(), &QLineEdit::textEdited, this, [this, f] {
        if (autoValidate_) f->validate();
      });
    }
  }
  void submit() {
    // The disabled button does not cover this case: Enter in the password field gets here too.
    if (!screen_.hasBackend_) return;
    if (QWidget* w = focusWidget()) w->clearFocus();
    // Both results are taken before they are tested. Joined in one condition with ||, a bad
    // address would skip the second call and leave the password's error unseen.
    const bool emailOk = email_->validate();
    const bool passwordOk = password_->validate();
    if (!emailOk || !passwordOk) {
      autoValidate_ = true;
      return;
    }
    // The address loses surrounding blanks, but the password goes out exactly as typed, since
    // blanks may belong to it.
    state().controller().signIn(std::string(trim(email_->text())), password_->text());
  }
  void setBusy(bool busy) override {
    // Two conditions: the end of an action must not enable the button when there is no backend.
    submit_->setEnabled(!busy && screen_.hasBackend_);
    submit_->setText(busy ? qs(kWait) : qs(authentication_texts::kLogIn.in(language())));
  }
  void retranslate() override {
    const Language l = language();
    notice_->setText(qs(authentication_texts::kNoBackend.in(l)));
    title_->setText(qs(authentication_texts::kLoginTitle.in(l)));
    subtitle_->setText(qs(authentication_texts::kLoginSubtitle.in(l)));
    emailLabel_->setText(qs(authentication_texts::kEmail.in(l)));
    email_->setHint(qs(authentication_texts::kEmailHint.in(l)));
    passwordLabel_->setText(qs(authentication_texts::kPassword.in(l)));
    password_->setHint(qs(kBullets));
    setBusy(loading());
    recovery_->setText(qs(authentication_texts::kRecoveryLink.in(l)));
    registerPrompt_->setText(qs(authentication_texts::kRegisterPrompt.in(l)));
    register_->setText(qs(authentication_texts::kRegister.in(l)));
    retranslateLegal();
    retranslateSocial();
  }

 private:
  QLabel* notice_;
  QLabel* emailLabel_;
  GlowTextField* email_;
  QLabel* passwordLabel_;
  GlowTextField* password_;
  QPushButton* submit_;
  QPushButton* recovery_;
  QLabel* registerPrompt_;
  QPushButton* register_;
  bool autoValidate_ = false;
};

// One entry of the dialling list. code is compared with the territory code of the system locale,
// dial has no plus sign, and the digit limits are inclusive and leave out the dialling code.
struct Country {
  const char* code;
  const char* dial;
  int minDigits, maxDigits;
  const char* name;
};
// The position matters: the picker is filled in this order and its current index is used to look
// up the entry here. The first entry is also the preselected one when the system's territory is
// not in the list.
constexpr Country kCountries[] = {
    {"US", "1", 10, 10, "United States"}, {"GB", "44", 10, 10, "United Kingdom"}, {"FR", "33", 9, 9, "France"},
    {"DE", "49", 10, 11, "Germany"},      {"RU", "7", 10, 10, "Russia"},          {"ES", "34", 9, 9, "Spain"},
    {"IT", "39", 9, 10, "Italy"},         {"CA", "1", 10, 10, "Canada"},          {"IN", "91", 10, 10, "India"},
};

// Sign-up in two steps, names and picture first, then contact data and password. The step number
// and the picture live in the shared state; a change of the step tears down the widgets in
// stepHost_ and builds the other set, while the panel, its header and the link back to sign-in
// stay.
class LoginScreen::SignUpPanel : public Panel {
 public:
  explicit SignUpPanel(LoginScreen& screen) : Panel(screen, "signUpPanel") {
    // An empty host is needed before the first buildStep(), because clearStep() replaces the
    // existing one in place. That also keeps each later step above the back link, which is added
    // after it.
    stepHost_ = new QWidget(column_);
    stepLayout_ = new QVBoxLayout(stepHost_);
    stepLayout_->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(stepHost_);
    // The data of both steps stays with the panel while the steps are swapped.
    for (auto** e : {&firstName_, &lastName_, &email_, &password_, &confirm_}) *e = new QLineEdit(this), (*e)->hide();
    back_ = linkButton("backToLogin", column_);
    layout_->addWidget(back_, 0, Qt::AlignHCenter);
    connect(back_, &QPushButton::clicked, this, [this] { state().view().set(AuthView::login); });
    stepListener_ = state().signUpStep().listen([this](const auto&) { buildStep(); });
    avatarListener_ = state().signUpAvatar().listen([this](const auto&) { showAvatar(); });
    // Has to come last: buildStep() ends in retranslate(), which writes to back_. Called from this
    // constructor, retranslate() resolves to the version of this class.
    buildStep();
  }
  void onState(const AuthActionState& previous, const AuthActionState& next) override {
    Panel::onState(previous, next);
    // Only the change from loading to data means that a sign-up has just finished; other data
    // states are ignored. The step and the picture are reset because they live in the shared state
    // and would otherwise greet the next sign-up.
    if (previous.isLoading() && next.kind == AuthActionState::Kind::data) {
      state().signUpStep().set(0);
      state().signUpAvatar().set(std::nullopt);
      // Shown as a success, not an error, so showView() leaves it standing when the next line
      // changes the view.
      screen_.showMessage(std::string((next.awaitingConfirmation ? authentication_texts::kConfirmAddress : authentication_texts::kSignUpDone).in(language())), false);
      state().view().set(AuthView::login);
    }
  }
  void setBusy(bool busy) override {
    // The create button exists only in the second step; in the first one there is nothing to
    // switch.
    if (create_) {
      create_->setEnabled(!busy);
      create_->setText(busy ? qs(kWait) : qs(authentication_texts::kSignUpTitle.in(language())));
    }
  }
  void retranslate() override {
    const Language l = language();
    title_->setText(qs(authentication_texts::kSignUpTitle.in(l)));
    subtitle_->setText(qs(authentication_texts::kSignUpSubtitle.in(l)));
    back_->setText(qs(authentication_texts::kBackToLogin.in(l)));
    // labels_ and hints_ hold the widgets of the present step together with their texts, so this
    // method needs no knowledge of which step is built. The buttons that belong to a single step
    // are tested for null instead.
    for (auto& [label, text] : labels_) label->setText(qs(text.in(l)));
    for (auto& [f, text] : hints_) f->setHint(qs(text.in(l)));
    if (next_) next_->setText(qs(authentication_texts::kNext.in(l)));
    if (backStep_) backStep_->setText(qs(authentication_texts::kBack.in(l)));
    setBusy(loading());
    retranslateLegal();
    retranslateSocial();
  }

 private:
  // Builds one labelled field that is backed by a hidden store. label and name are object names,
  // labelText is what the user reads. hint may be null, as for the passwords, whose bullets are
  // the same in all languages and are set by the caller.
  GlowTextField* stepField(const char* label, const Tr& labelText, const char* name, bool obscure, QLineEdit* store,
                           const Tr* hint) {
    auto* l = roleLabel(TextStyle::captionText, label, stepHost_);
    stepLayout_->addWidget(l);
    labels_.push_back({l, labelText});
    auto* f = new GlowTextField(QString::fromLatin1(name), obscure, stepHost_);
    // The stored text is loaded first, then each change is written back. textChanged also covers
    // changes made by code, so the store matches the field at any time and onNext() and onSubmit()
    // can read the stores alone.
    f->input()->setText(store->text());
    connect(f->input(), &QLineEdit::textChanged, store, &QLineEdit::setText);
    stepLayout_->addWidget(f);
    if (hint) hints_.push_back({f, *hint});
    return f;
  }
  // Forgets the old step before its widgets go. The lists and pointers must be emptied here, or
  // the retranslate() at the end of buildStep() would write to widgets of the step that is being
  // removed.
  void clearStep() {
    labels_.clear();
    hints_.clear();
    next_ = create_ = backStep_ = nullptr;
    avatar_ = nullptr;
    // Nulling the first widget of a group is enough, as retranslateLegal() and retranslateSocial()
    // test just that one. The provider listener is closed as well, since the second step has no
    // provider buttons.
    legalPrefix_ = nullptr;
    google_ = nullptr;
    oauthListener_.close();
    QWidget* old = stepHost_;
    stepHost_ = new QWidget(column_);
    stepLayout_ = new QVBoxLayout(stepHost_);
    stepLayout_->setContentsMargins(0, 0, 0, 0);
    // replaceWidget() hands back the layout item of the old widget, which the caller has to
    // delete. The widget itself is not deleted by this.
    delete layout_->replaceWidget(old, stepHost_);
    // Deletion waits for the event loop because this usually runs inside the click handler of a
    // button in the old host: next or back sets the step, and its listener calls buildStep().
    // Hiding at once keeps both steps from showing together.
    old->deleteLater();
    old->hide();
  }
  // Runs from the constructor and on each change of the step: it clears, builds the widgets for
  // step 0 or for the other step, then styles and labels them.
  void buildStep() {
    clearStep();
    if (state().signUpStep().value() == 0) {
      avatar_ = new QPushButton(stepHost_);
      avatar_->setObjectName(QStringLiteral("avatarCircle"));
      avatar_->setFixedSize(80, 80);
      avatar_->setCursor(Qt::PointingHandCursor);
      stepLayout_->addWidget(avatar_, 0, Qt::AlignHCenter);
      connect(avatar_, &QPushButton::clicked, this, [this] { state().pickAndSetAvatar(); });
      // The picture may already have been chosen, for example when the user returns from the
      // second step, so the new button takes it from the state.
      showAvatar();
      auto* first = stepField("firstNameLabel", authentication_texts::kFirstName, "firstNameField", false, firstName_, &authentication_texts::kFirstName);
      auto* last = stepField("lastNameLabel", authentication_texts::kLastName, "lastNameField", false, lastName_, &authentication_texts::kLastName);
      next_ = primaryButton("nextButton", stepHost_);
      stepLayout_->addWidget(next_);
      connect(first->input(), &QLineEdit::returnPressed, this, [last] { last->input()->setFocus(); });
      connect(last->input(), &QLineEdit::returnPressed, this, [this] { onNext(); });
      connect(next_, &QPushButton::clicked, this, [this] { onNext(); });
      // socialButtons() adds to layout_ and column_, so both point at the step while it runs. The
      // buttons then go away with the step. Restoring them is essential: the next clearStep()
      // looks for the host in the panel's own layout and makes the new host a child of the panel's
      // column.
      auto* saved = layout_;
      layout_ = stepLayout_;
      auto* savedColumn = column_;
      column_ = stepHost_;
      socialButtons();
      layout_ = saved;
      column_ = savedColumn;
    } else {
      auto* email = stepField("emailLabel", authentication_texts::kEmail, "emailField", false, email_, &authentication_texts::kEmailHint);
      auto* phoneLabel = roleLabel(TextStyle::captionText, "phoneLabel", stepHost_);
      labels_.push_back({phoneLabel, authentication_texts::kPhone});
      stepLayout_->addWidget(phoneLabel);
      auto* phoneRow = new QWidget(stepHost_);
      auto* h = new QHBoxLayout(phoneRow);
      h->setContentsMargins(0, 0, 0, 0);
      country_ = new QComboBox(phoneRow);
      country_->setObjectName(QStringLiteral("countryPicker"));
      // The region of the system preselects the country: FR gives index 2, shown as "FR +33". A
      // region outside the list leaves index 0.
      const QString territory = QLocale::territoryToCode(QLocale::system().territory());
      int initial = 0;
      for (int i = 0; i < static_cast<int>(std::size(kCountries)); ++i) {
        country_->addItem(QStringLiteral("%1 +%2").arg(QString::fromLatin1(kCountries[i].code), QString::fromLatin1(kCountries[i].dial)));
        if (territory == QString::fromLatin1(kCountries[i].code)) initial = i;
      }
      country_->setCurrentIndex(initial);
      phone_ = new QLineEdit(phoneRow);
      phone_->setObjectName(QStringLiteral("phoneField"));
      phoneError_ = new QLabel(stepHost_);
      phoneError_->setObjectName(QStringLiteral("phoneError"));
      phoneError_->hide();
      h->addWidget(country_);
      h->addWidget(phone_, 1);
      stepLayout_->addWidget(phoneRow);
      stepLayout_->addWidget(phoneError_);
      connect(phone_, &QLineEdit::textEdited, this, [this](const QString& digits) {
        const Country& c = kCountries[country_->currentIndex()];
        const int n = static_cast<int>(digits.size());
        phoneError_->setText(QStringLiteral("Invalid Mobile Number"));
        // An empty field is not marked. For Germany, with limits of 10 and 11, a length of 9 or 12
        // shows the error and 10 or 11 hides it.
        phoneError_->setVisible(n > 0 && (n < c.minDigits || n > c.maxDigits));
        // The number is kept in international form, without a separator: "612345678" typed under
        // France becomes "+33612345678".
        phoneNumber_ = "+" + std::string(c.dial) + toStd(digits);
      });
      auto* password = stepField("passwordLabel", authentication_texts::kPassword, "sign_up_password_field", true, password_, nullptr);
      auto* confirm = stepField("confirmLabel", authentication_texts::kConfirmPassword, "sign_up_confirm_password_field", true, confirm_, nullptr);
      // The bullets need no translation, so they are set here once and are not in hints_.
      password->setHint(qs(kBullets));
      confirm->setHint(qs(kBullets));
      auto* buttons = new QWidget(stepHost_);
      auto* b = new QHBoxLayout(buttons);
      b->setContentsMargins(0, 0, 0, 0);
      b->setSpacing(16);
      backStep_ = new QPushButton(buttons);
      backStep_->setObjectName(QStringLiteral("backButton"));
      backStep_->setProperty("kind", QStringLiteral("outlined"));
      backStep_->setMinimumHeight(56);
      create_ = primaryButton("createAccountButton", buttons);
      b->addWidget(backStep_, 1);
      b->addWidget(create_, 1);
      stepLayout_->addWidget(buttons);
      connect(email->input(), &QLineEdit::returnPressed, this, [password] { password->input()->setFocus(); });
      connect(password->input(), &QLineEdit::returnPressed, this, [confirm] { confirm->input()->setFocus(); });
      connect(confirm->input(), &QLineEdit::returnPressed, this, [this] {
        if (!loading()) onSubmit();
      });
      connect(backStep_, &QPushButton::clicked, this, [this] { state().signUpStep().set(0); });
      connect(create_, &QPushButton::clicked, this, [this] { onSubmit(); });
      // The same switch as in the first step, here so that the legal line lands inside the step
      // and is deleted with it.
      auto* saved = layout_;
      layout_ = stepLayout_;
      auto* savedColumn = column_;
      column_ = stepHost_;
      legalLine(authentication_texts::kLegalSignUp);
      layout_ = saved;
      column_ = savedColumn;
    }
    // The fields are new and have not seen the current style or language. When the step changes on
    // a panel already on show, nothing else would supply them.
    styleFields(screen_.context_.style);
    retranslate();
  }
  void showAvatar() {
    // The picture can change while the second step is shown, which has no avatar button.
    if (!avatar_) return;
    const auto& bytes = state().signUpAvatar().value();
    QPixmap picture;
    // Missing bytes and bytes that are not a readable image end up the same way: the button falls
    // back to the plus sign and loses any icon from before.
    if (bytes && picture.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<uint>(bytes->size()))) {
      avatar_->setIcon(QIcon(picture.scaled(80, 80, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
      avatar_->setIconSize(QSize(80, 80));
      avatar_->setText(QString());
      avatar_->setProperty("hasPicture", true);
    } else {
      avatar_->setIcon(QIcon());
      avatar_->setText(QStringLiteral("+"));
      avatar_->setProperty("hasPicture", false);
    }
  }
  // Reads the stores, not the visible fields. Setting the step is all it does to move on, as the
  // step listener builds the second set of widgets.
  void onNext() {
    if (AuthValidators::isNotEmpty(toStd(firstName_->text())) && AuthValidators::isNotEmpty(toStd(lastName_->text()))) {
      state().signUpStep().set(1);
    } else {
      screen_.showMessage(std::string(authentication_texts::kNamesMissing.in(language())), true);
    }
  }
  // The fields of this panel have no validators; a problem is reported in the message bar, one at
  // a time. The address and the names are trimmed, the two passwords are compared and sent as
  // typed.
  void onSubmit() {
    if (QWidget* w = focusWidget()) w->clearFocus();
    const std::string email(trim(toStd(email_->text())));
    const std::string password = toStd(password_->text());
    const std::string confirm = toStd(confirm_->text());
    if (const auto problem = checkSignUpCredentials(email, phoneNumber_, password, confirm)) {
      // The last branch takes whatever is not named above it. A new SignUpProblem value would show
      // the text about differing passwords until it gets a branch of its own.
      const Tr& text = *problem == SignUpProblem::missingData      ? authentication_texts::kDataMissing
                       : *problem == SignUpProblem::invalidEmail   ? authentication_texts::kEmailError
                       : *problem == SignUpProblem::invalidPassword ? authentication_texts::kPasswordError
                                                                    : authentication_texts::kPasswordsDiffer;
      return screen_.showMessage(std::string(text.in(language())), true);
    }
    state().controller().signUp(state().signUpAvatar().value(), email, std::string(trim(toStd(firstName_->text()))),
                                std::string(trim(toStd(lastName_->text()))), password, phoneNumber_);
  }

  QWidget* stepHost_;
  QVBoxLayout* stepLayout_;
  QLineEdit* firstName_;
  QLineEdit* lastName_;
  QLineEdit* email_;
  QLineEdit* password_;
  QLineEdit* confirm_;
  // Empty until something is typed in the phone field. It is a plain member and not one of the
  // hidden stores, because it holds the dialling code and the typed digits joined together.
  std::optional<std::string> phoneNumber_;
  QPushButton* back_;
  QPushButton* next_ = nullptr;
  QPushButton* create_ = nullptr;
  QPushButton* backStep_ = nullptr;
  QPushButton* avatar_ = nullptr;
  QComboBox* country_ = nullptr;
  QLineEdit* phone_ = nullptr;
  QLabel* phoneError_ = nullptr;
  // Valid for the present step only: clearStep() empties both lists before the widgets in them are
  // deleted.
  std::vector<std::pair<QLabel*, Tr>> labels_;
  std::vector<std::pair<GlowTextField*, Tr>> hints_;
  Subscription stepListener_, avatarListener_;
};

// Two ways to recover access: ask for a link by e-mail, or paste a link already received. The
// second one matters where a link can't be opened in the app directly.
class LoginScreen::RecoveryPanel : public Panel {
 public:
  explicit RecoveryPanel(LoginScreen& screen) : Panel(screen, "recoveryPanel") {
    emailLabel_ = fieldLabel("emailLabel");
    email_ = field("emailField", false);
    send_ = primaryButton("sendLinkButton", column_);
    layout_->addWidget(send_);
    linkLabel_ = fieldLabel("recoveryLinkLabel");
    link_ = field("recoveryLinkField", false);
    open_ = linkButton("openLinkButton", column_);
    layout_->addWidget(open_, 0, Qt::AlignHCenter);
    back_ = linkButton("backToLogin", column_);
    layout_->addWidget(back_, 0, Qt::AlignHCenter);
    email_->setValidator([this](const std::string& t) -> std::optional<std::string> {
      if (AuthValidators::isValidEmail(t)) return std::nullopt;
      return std::string(authentication_texts::kEmailError.in(language()));
    });
    connect(link_->input(), &QLineEdit::returnPressed, this, [this] {
      if (!loading()) openLink();
    });
    connect(open_, &QPushButton::clicked, this, [this] { openLink(); });
    // Starts to check while typing only after a failed submit, as in the sign-in panel.
    connect(email_->input(), &QLineEdit::textEdited, this, [this] {
      if (autoValidate_) email_->validate();
    });
    connect(email_->input(), &QLineEdit::returnPressed, this, [this] {
      if (!loading()) submit();
    });
    connect(send_, &QPushButton::clicked, this, [this] { submit(); });
    connect(back_, &QPushButton::clicked, this, [this] { state().view().set(AuthView::login); });
  }
  void submit() {
    if (QWidget* w = focusWidget()) w->clearFocus();
    if (!email_->validate()) {
      autoValidate_ = true;
      return;
    }
    state().controller().sendRecoveryLink(std::string(trim(email_->text())));
  }
  void openLink() {
    const std::string link(trim(link_->text()));
    // Text that does not look like an authentication link is refused here, with a message, and
    // never reaches the controller.
    if (!isAuthLinkShape(link)) {
      screen_.showMessage(std::string(authentication_texts::kNotAuthLink.in(language())), true);
      return;
    }
    // The answer may come after the screen is gone, so the callback holds a guarded pointer, which
    // turns null with the screen. It does not capture the panel either, and takes the language
    // along by value, because the panel can be replaced in the meantime.
    QPointer<LoginScreen> screen(&screen_);
    const Language l = language();
    state().controller().openLink(link, [screen, l](AuthLinkOutcome outcome) {
      // Just one outcome is reported from here; for the others this callback does nothing.
      if (screen && outcome == AuthLinkOutcome::emailConfirmed) {
        screen->showMessage(std::string(authentication_texts::kAddressConfirmed.in(l)), false);
      }
    });
  }
  void onState(const AuthActionState& previous, const AuthActionState& next) override {
    Panel::onState(previous, next);
    if (previous.isLoading() && next.kind == AuthActionState::Kind::data) {
      screen_.showMessage(std::string(authentication_texts::kLinkSent.in(language())), false);
    }
  }
  void setBusy(bool busy) override {
    // The link back is locked too, so this panel can't be left through it before the answer has
    // arrived.
    send_->setEnabled(!busy);
    back_->setEnabled(!busy);
    open_->setEnabled(!busy);
    send_->setText(busy ? qs(kWait) : qs(authentication_texts::kSendLink.in(language())));
  }
  void retranslate() override {
    const Language l = language();
    title_->setText(qs(authentication_texts::kRecoveryLink.in(l)));
    subtitle_->setText(qs(authentication_texts::kRecoverySubtitle.in(l)));
    emailLabel_->setText(qs(authentication_texts::kWorkEmail.in(l)));
    email_->setHint(qs(authentication_texts::kEmailHint.in(l)));
    back_->setText(qs(authentication_texts::kBackToLogin.in(l)));
    linkLabel_->setText(qs(authentication_texts::kPasteLinkLabel.in(l)));
    link_->setHint(qs(authentication_texts::kPasteLinkHint.in(l)));
    open_->setText(qs(authentication_texts::kOpenLink.in(l)));
    setBusy(loading());
  }

 private:
  QLabel* emailLabel_;
  GlowTextField* email_;
  QLabel* linkLabel_;
  GlowTextField* link_;
  QPushButton* open_;
  QPushButton* send_;
  QPushButton* back_;
  bool autoValidate_ = false;
};

// Sets a new password after a recovery. The screen switches to this view when the recovery flag in
// the shared state goes from false to true.
class LoginScreen::UpdatePasswordPanel : public Panel {
 public:
  explicit UpdatePasswordPanel(LoginScreen& screen) : Panel(screen, "updatePasswordPanel") {
    passwordLabel_ = fieldLabel("newPasswordLabel");
    password_ = field("newPasswordField", true);
    confirmLabel_ = fieldLabel("confirmLabel");
    confirm_ = field("confirmField", true);
    update_ = primaryButton("updatePasswordButton", column_);
    layout_->addWidget(update_);
    cancel_ = linkButton("cancelRecovery", column_);
    layout_->addWidget(cancel_, 0, Qt::AlignHCenter);
    password_->setValidator([this](const std::string& t) -> std::optional<std::string> {
      // Emptiness is tested first to give it its own text; otherwise an empty field would get the
      // message about the password rules.
      if (t.empty()) return std::string(authentication_texts::kEmptyPassword.in(language()));
      if (!AuthValidators::isValidPassword(t)) return std::string(authentication_texts::kPasswordError.in(language()));
      return std::nullopt;
    });
    confirm_->setValidator([this](const std::string& t) -> std::optional<std::string> {
      if (t.empty()) return std::string(authentication_texts::kEmptyPassword.in(language()));
      // Compares with the other field at the time of the check, so the result can go stale when
      // only the first field changes.
      if (!AuthValidators::doPasswordsMatch(password_->text(), t)) return std::string(authentication_texts::kPasswordsDiffer.in(language()));
      return std::nullopt;
    });
    for (auto* f : {password_, confirm_}) {
      // Both fields are checked again whichever one was edited. If they matched and the first is
      // then changed, the error appears under the second at once.
      connect(f->input(), &QLineEdit::textEdited, this, [this] {
        if (!autoValidate_) return;
        password_->validate();
        confirm_->validate();
      });
    }
    connect(password_->input(), &QLineEdit::returnPressed, this, [this] { confirm_->input()->setFocus(); });
    connect(confirm_->input(), &QLineEdit::returnPressed, this, [this] {
      if (!loading()) submit();
    });
    connect(update_, &QPushButton::clicked, this, [this] { submit(); });
    // Ends the recovery in the state, puts the screen back on the sign-in view and then navigates.
    // The handler may go on after the view has changed because showView() defers the deletion of
    // this panel.
    connect(cancel_, &QPushButton::clicked, this, [this] {
      state().cancelRecovery();
      state().view().set(AuthView::login);
      screen_.goTo_("login");
    });
  }
  void submit() {
    if (QWidget* w = focusWidget()) w->clearFocus();
    // Two separate calls again, so that both fields can show their error after one click.
    const bool a = password_->validate();
    const bool b = confirm_->validate();
    if (!a || !b) {
      autoValidate_ = true;
      return;
    }
    state().controller().updatePassword(password_->text());
  }
  void onState(const AuthActionState& previous, const AuthActionState& next) override {
    Panel::onState(previous, next);
    if (previous.isLoading() && next.kind == AuthActionState::Kind::data) {
      state().clearRecovery();
      // The text and the screen are taken into locals before the view changes, because that change
      // replaces this panel. The lines after it work with the locals alone.
      const std::string text(authentication_texts::kUpdated.in(language()));
      LoginScreen& screen = screen_;
      state().view().set(AuthView::login);
      screen.showMessage(text, false);
      screen.goTo_("dashboard");
    }
  }
  void setBusy(bool busy) override {
    update_->setEnabled(!busy);
    cancel_->setEnabled(!busy);
    update_->setText(busy ? qs(kWait) : qs(authentication_texts::kUpdatePassword.in(language())));
  }
  void retranslate() override {
    const Language l = language();
    title_->setText(qs(authentication_texts::kNewPasswordTitle.in(l)));
    subtitle_->setText(qs(authentication_texts::kNewPasswordSubtitle.in(l)));
    passwordLabel_->setText(qs(authentication_texts::kNewPassword.in(l)));
    confirmLabel_->setText(qs(authentication_texts::kConfirmNewPassword.in(l)));
    password_->setHint(qs(kBullets));
    confirm_->setHint(qs(kBullets));
    cancel_->setText(qs(authentication_texts::kCancelRecovery.in(l)));
    setBusy(loading());
  }

 private:
  QLabel* passwordLabel_;
  GlowTextField* password_;
  QLabel* confirmLabel_;
  GlowTextField* confirm_;
  QPushButton* update_;
  QPushButton* cancel_;
  bool autoValidate_ = false;
};

// ---------------------------------------------------------------------------------------------
// The screen.

namespace {

// The left side of the wide layout: wordmark, headline and a status card. The constructor only
// arranges the widgets; translated texts and colours come with apply(), which setOnline() repeats
// with the last context.
class BrandingPanel : public QWidget {
 public:
  // Without a backend the status line says the link is down and shows no latency.
  BrandingPanel(bool online, QWidget* parent) : QWidget(parent), online_(online) {
    setObjectName(QStringLiteral("brandingPanel"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(60, 60, 60, 60);
    wordmark_ = roleLabel(TextStyle::heroValue, "brandWordmark", this);
    wordmark_->setText(QStringLiteral("ZEDEVID"));
    headline_ = roleLabel(TextStyle::displayLarge, "brandHeadline", this);
    sub_ = roleLabel(TextStyle::bodyLarge, "brandSubHeadline", this);
    headline_->setMaximumWidth(500);
    sub_->setMaximumWidth(500);
    v->addWidget(wordmark_);
    v->addSpacing(60);
    v->addWidget(headline_);
    v->addSpacing(24);
    v->addWidget(sub_);
    v->addStretch();
    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("statusCard"));
    card_->setFixedHeight(140);
    auto* c = new QVBoxLayout(card_);
    c->setContentsMargins(20, 20, 20, 20);
    auto* top = new QHBoxLayout();
    status_ = roleLabel(TextStyle::monoCaption, "statusLine", card_);
    status_->setWordWrap(false);
    latency_ = roleLabel(TextStyle::monoCaption, "latency", card_);
    latency_->setWordWrap(false);
    top->addWidget(status_);
    top->addStretch();
    top->addWidget(latency_);
    c->addLayout(top);
    auto* tiles = new QHBoxLayout();
    tiles->setSpacing(12);
    struct Stat {
      const char* name;
      const char* value;
      const char* change;
    };
    // The figures in the tiles are fixed texts, set once here and not touched by apply() or
    // setOnline().
    for (const Stat s : {Stat{"XAU/USD", "2,042.45", "+0.34%"}, Stat{"BTC/USDT", "64,289.1", "+1.2%"},
                         Stat{"NASDAQ 100", "18,124.5", "-0.12%"}}) {
      auto* tile = new QFrame(card_);
      tile->setObjectName(QStringLiteral("statTile"));
      auto* t = new QVBoxLayout(tile);
      t->setContentsMargins(12, 12, 12, 12);
      auto* row = new QHBoxLayout();
      auto* name = roleLabel(TextStyle::monoCaption, "statName", tile);
      name->setText(QString::fromLatin1(s.name));
      auto* change = roleLabel(TextStyle::monoCaption, "statChange", tile);
      change->setText(QString::fromLatin1(s.change));
      row->addWidget(name);
      row->addStretch();
      row->addWidget(change);
      auto* value = roleLabel(TextStyle::titleMedium, "statValue", tile);
      value->setText(QString::fromLatin1(s.value));
      t->addLayout(row);
      t->addWidget(value);
      tiles->addWidget(tile, 1);
    }
    c->addLayout(tiles);
    v->addWidget(card_);
  }
  // The link goes down and comes back while the page shows: the status line follows it.
  void setOnline(bool online) {
    if (online == online_) return;
    // The flag is stored even before the first context has arrived; the first apply() then uses
    // it. Without a context there is no language or style to draw with.
    online_ = online;
    if (context_) apply(*context_);
  }
  void apply(const ScreenContext& context) {
    // Kept so that setOnline() can redraw later. The copy holds a pointer to the style, not the
    // style, so the style object has to live on for as long as this context is in use.
    context_ = context;
    const Language l = context.language;
    headline_->setText(qs(authentication_texts::kHeadline.in(l)));
    sub_->setText(qs(authentication_texts::kSubHeadline.in(l)));
    status_->setText(QStringLiteral("● ") + qs((online_ ? authentication_texts::kStatus : authentication_texts::kStatusOffline).in(l)));
    latency_->setText(qs(authentication_texts::kLatency.in(l)) + QStringLiteral("0.12ms"));
    latency_->setVisible(online_);
    // Without a style the texts above are already updated and the former colours stay.
    if (!context.style) return;
    const AppThemeStyle& s = *context.style;
    // The selectors match the object names given in the constructor, so a renamed widget loses its
    // look. Arguments go to the lowest markers still open: the nine of the first call fill %1 to
    // %9, the second call fills %10 and %11. An argument added to the first call would shift the
    // later ones.
    setStyleSheet(QStringLiteral("QWidget#brandingPanel { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }"
                                 "QLabel#brandWordmark { font-family: 'Outfit'; font-weight: 700; font-size: 45px; color: white; }"
                                 "QLabel#brandHeadline { font-weight: 700; font-size: 52px; color: %3; }"
                                 "QLabel#brandSubHeadline { font-size: 16px; color: %4; }"
                                 "QFrame#statusCard { background: %5; border: 1px solid %6; border-radius: 20px; }"
                                 "QFrame#statTile { background: %7; border: 1px solid %8; border-radius: 12px; }"
                                 "QLabel#statusLine { color: %9; font-size: 10px; letter-spacing: 2px; }"
                                 "QLabel#latency { color: %10; font-size: 10px; }"
                                 "QLabel#statName { font-size: 9px; color: %11; } QLabel#statChange { font-size: 9px; font-weight: 700; }"
                                 "QLabel#statValue { font-size: 16px; font-weight: 700; color: %3; }")
                      .arg(css(s.primaryContainer), css(s.surfaceContainerLowest), css(s.onSurface), css(s.onSurfaceVariant),
                           css(s.surface, 0.6), css(s.tertiary, 0.3), css(s.surfaceContainerHigh, 0.5),
                           css(s.outlineVariant, 0.2), css(s.tertiary))
                      .arg(css(s.outlineVariant), css(s.onSurfaceVariant)));
  }

 private:
  QLabel* wordmark_;
  QLabel* headline_;
  QLabel* sub_;
  QFrame* card_;
  // Whether the status line reads as online; it also decides if the latency label is visible.
  bool online_;
  std::optional<ScreenContext> context_;
  QLabel* status_;
  QLabel* latency_;
};

}  // namespace

// state is kept by reference and must outlive the screen. The order in the body counts: the
// widgets come first, then the listeners, and last the initial view, whose panel needs both.
LoginScreen::LoginScreen(AuthScreensState& state, std::optional<std::string> view,
                         std::function<void(const std::string&)> openUrl, std::function<void(const std::string&)> goTo,
                         bool hasBackend, QWidget* parent)
    : Screen(parent), state_(state), openUrl_(std::move(openUrl)), goTo_(std::move(goTo)), hasBackend_(hasBackend) {
  setObjectName(QStringLiteral("screen"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  branding_ = new BrandingPanel(hasBackend_, this);
  formSide_ = new QWidget(this);
  formSide_->setObjectName(QStringLiteral("authFormBackground"));
  auto* formLayout = new QVBoxLayout(formSide_);
  formLayout->setContentsMargins(0, 0, 0, 0);
  // A child of the screen that is in no layout, so it can float over the form. placeMessage()
  // gives it its position and size by hand.
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("messageBar"));
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignCenter);
  message_->hide();
  messageTimer_ = new QTimer(this);
  messageTimer_->setObjectName(QStringLiteral("messageBarTimer"));
  // Fires once and hides the message; each showMessage() starts the time again from zero.
  messageTimer_->setSingleShot(true);
  messageTimer_->setInterval(kMessageDisplayMs);
  connect(messageTimer_, &QTimer::timeout, message_, &QWidget::hide);
  // The stretches 3 and 2 share the width: at 1000 px the branding gets about 600 and the form
  // 400. When the branding is hidden, the form has the whole row.
  row->addWidget(branding_, 3);
  // The form and the choices below it scroll when the window is shorter than they are, instead of
  // being squeezed over one another.
  auto* formScroll = new QScrollArea(this);
  formScroll->setObjectName(QStringLiteral("authFormScroll"));
  formScroll->setFrameShape(QFrame::NoFrame);
  formScroll->setWidgetResizable(true);
  formScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  formScroll->setWidget(formSide_);
  row->addWidget(formScroll, 2);
  formScroll_ = formScroll;
  // Changes arrive as a pair of the old and the new value; here just the new one counts.
  viewListener_ = state_.view().listen([this](const std::pair<AuthView, AuthView>& change) { showView(change.second); });
  recoveryListener_ = state_.isPasswordRecovery().listen([this](const std::pair<bool, bool>& change) {
    // Reacts to the step from false to true only, so a repeated true does not throw the user back
    // to the password panel.
    if (change.second && !change.first) state_.view().set(AuthView::updatePassword);
  });
  controllerListener_ = state_.controller().state().listen([this](const auto& change) {
    // current_ is read at the time of each event, so a panel that has been replaced but not yet
    // deleted no longer hears about the controller.
    if (current_) current_->onState(change.first, change.second);
  });
  // Publishing the chosen view builds its panel through the listener above.
  state_.initializeFromRoute(view);
  // The first panel exists by now, so this sets its header along with the visibility of the
  // branding.
  layoutForWidth();
}

// The panels outlive this object's members: they go with the widget tree.
LoginScreen::~LoginScreen() { current_ = nullptr; }

// Replaces the panel. It runs from the view listener, often in the middle of a click handler of
// the panel that is going, which is why that one is hidden at once but deleted only when control
// is back in the event loop.
void LoginScreen::showView(AuthView view) {
  // An error was about the panel that goes; a success ("Sign up successful!") is news for the next.
  if (messageError_) {
    messageTimer_->stop();
    message_->hide();
  }
  if (panel_ != nullptr) {
    panel_->hide();
    panel_->deleteLater();
  }
  switch (view) {
    case AuthView::login:
      current_ = new LoginPanel(*this);
      break;
    case AuthView::signUp:
      current_ = new SignUpPanel(*this);
      break;
    case AuthView::recovery:
      current_ = new RecoveryPanel(*this);
      break;
    case AuthView::updatePassword:
      current_ = new UpdatePasswordPanel(*this);
      break;
  }
  // The same object under two members: panel_ is used as a widget to place, show and delete,
  // current_ for the calls that belong to Panel.
  panel_ = current_;
  // Above the appearance and language choices, when the window gave them.
  auto* form = static_cast<QVBoxLayout*>(formSide_->layout());
  // Without the choices the index is the end of the layout. With them the panel goes to their
  // position and pushes them down, so they stay last whatever panel is shown.
  form->insertWidget(choices_ != nullptr ? form->indexOf(choices_) : form->count(), panel_, 1);
  // A new panel has no header state, field style or texts yet. They are set before show(), so it
  // does not appear half finished.
  current_->applyHeader(isDesktop());
  current_->styleFields(context_.style);
  current_->retranslate();
  panel_->show();
}

// Replaces any message on show. The error flag is remembered because showView() removes errors
// with their panel but keeps successes.
void LoginScreen::showMessage(const std::string& text, bool error) {
  messageError_ = error;
  message_->setText(qs(text));
  message_->setProperty("error", error);
  if (context_.style) {
    // White is the fixed text colour, so readableOn() gets the error or success colour and adapts
    // the background to it.
    message_->setStyleSheet(QStringLiteral("QLabel#messageBar { background: %1; color: white; border-radius: 8px; padding: 10px; }")
                                .arg(css(readableOn(error ? context_.style->error : context_.style->success, 0xFFFFFFFF, 4.5))));
  }
  // Must come before placeMessage(), which returns early for a hidden message. The text is set
  // before that too, as the height depends on it.
  message_->show();
  placeMessage();
  messageTimer_->start();
}

void LoginScreen::placeMessage() {
  // isHidden() asks about the label's own state, so a message can be placed even while the screen
  // itself is not yet on display.
  if (message_->isHidden() || formScroll_ == nullptr) return;
  const QRect area = formScroll_->geometry();
  // Leaves 16 px on both sides of the form: an area at x 600 with a width of 400 gives a message
  // at x 616, 368 wide. The lower bound of 0 covers an area narrower than 32 px.
  const int width = std::max(0, area.width() - 32);
  // The text wraps, so the height depends on the width; the size hint serves as the minimum.
  const int height = std::max(message_->heightForWidth(width), message_->sizeHint().height());
  message_->setGeometry(area.x() + 16, area.y() + 16, width, height);
  message_->raise();
}

void LoginScreen::hideEvent(QHideEvent* event) {
  // A message does not wait for the user's return: once the screen is hidden, it is gone and its
  // timer is stopped.
  messageTimer_->stop();
  message_->hide();
  Screen::hideEvent(event);
}

// isVisibleTo(this) ignores whether the screen itself is on display. It tells what would be seen
// if it were, so the answer is also right before the window is shown.
QString LoginScreen::messageText() const { return message_->isVisibleTo(this) ? message_->text() : QString(); }

bool LoginScreen::brandingShown() const { return branding_->isVisibleTo(this); }

// Without a backend the status stays offline whatever the link reports. The cast holds because the
// constructor puts nothing but a BrandingPanel into branding_.
void LoginScreen::setLinkOnline(bool online) { static_cast<BrandingPanel*>(branding_)->setOnline(hasBackend_ && online); }

// follow receives the callback and returns the subscription, which the screen keeps in
// linkListener_; a second call replaces the first subscription. The guarded pointer makes a late
// report harmless after the screen has been destroyed.
void LoginScreen::followLink(const std::function<Subscription(std::function<void(bool)>)>& follow) {
  QPointer<LoginScreen> self(this);
  linkListener_ = follow([self](bool online) {
    if (self) self->setLinkOnline(online);
  });
}

// Branding and panel header change together: either the branding side and the panel's title show,
// or the logo alone.
void LoginScreen::layoutForWidth() {
  branding_->setVisible(isDesktop());
  if (current_) current_->applyHeader(isDesktop());
}

void LoginScreen::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  layoutForWidth();
  // No layout moves the message bar, so it has to follow each resize here.
  placeMessage();
}

// Places the choices below the present panel; showView() inserts later panels above them. The
// widget becomes a child of the form side. It gets the context at once, since the last
// applyContext() may have been before it was added.
void LoginScreen::addChoices(Screen* choices) {
  choices_ = choices;
  static_cast<QVBoxLayout*>(formSide_->layout())->addWidget(choices);
  choices_->applyContext(context_);
}

void LoginScreen::applyContext(const ScreenContext& context) {
  // Stored before anything else, because the panels read their language through this member in
  // retranslate() below.
  context_ = context;
  if (choices_ != nullptr) choices_->applyContext(context);
  static_cast<BrandingPanel*>(branding_)->apply(context);
  if (context.style) {
    const AppThemeStyle& s = *context.style;
    // The selectors rely on the object names and the "kind" property set when the widgets are
    // made. The first call has eight arguments for %1 to %8, the second continues with %9 to %12.
    // The avatar's radius of 40 px is half its fixed size of 80, which makes it a circle.
    formSide_->setStyleSheet(
        QStringLiteral("QWidget#authFormBackground { background: %1; }"
                       "QWidget#authFormBackground QLabel { color: %9; font-size: 13px; }"
                       "QWidget#authFormBackground QLabel#panelTitle { color: %2; font-size: 36px; font-weight: 700; }"
                       "QWidget#authFormBackground QLabel#panelSubtitle { color: %10; font-size: 15px; }"
                       "QWidget#authFormBackground QLabel[textStyle=\"captionText\"] { color: %10; font-weight: 600; }"
                       "QWidget#authFormBackground QLabel[textStyle=\"warningText\"] { color: %11; }"
                       "QWidget#authFormBackground QLabel#logoBlock { font-family: 'Outfit'; font-weight: 700; font-size: 45px; color: %2; }"
                       "QPushButton[kind=\"primary\"] { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %3, stop:1 %4);"
                       " color: %5; border-radius: 12px; font-size: 15px; }"
                       "QPushButton[kind=\"primary\"]:disabled { color: %5; }"
                       "QPushButton[kind=\"outlined\"] { background: %6; color: %2; border: 1.2px solid %7; border-radius: 12px; }"
                       "QPushButton[kind=\"link\"] { background: transparent; color: %12; padding: 1px; font-size: 12px; font-weight: 600; }"
                       "QPushButton#avatarCircle { background: %8; border-radius: 40px; color: %12; font-size: 28px; }")
            // The button's gradient deepened where its white label would not read.
            .arg(css(s.surfaceContainerLowest), css(s.onSurface), css(readableOn(s.primary, s.onPrimary, 4.5)),
                 css(readableOn(s.secondary, s.onPrimary, 4.5)), css(s.onPrimary), css(s.surface), css(s.outline, 0.3),
                 css(s.onSurfaceVariant, 0.1))
            .arg(css(s.onSurface), css(s.onSurfaceVariant), css(s.warning), css(s.primary)));
  }
  if (current_) {
    // Done whether or not there is a style. The panel is kept and only restyled and relabelled, so
    // what the user has typed survives a change of language or appearance.
    current_->styleFields(context.style);
    current_->retranslate();
  }
}

}  // namespace zedevid
