/*
 * Takes one runner session from a cloud token to a server whose runner sends heartbeats, as a
 * chain of asynchronous steps, and can destroy that server again. The chain validates the token,
 * saves the broker key and selection, gets an enrolment code, creates the machine, records it,
 * waits for its IP and then for a first beat. Each link starts the next from its callback and
 * shares one run object. What the user sees is kept per session in a state map, and changes to it
 * are emitted to subscribers. Once the token is accepted, a run ends in finish or fail, which free
 * the session for another deployment.
 */
#include "app/features/runner/application/invisible_deployment_controller.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "app/core/errors/exception_text.h"
#include "app/features/runner/domain/emergency_failover.h"
#include "app/features/runner/domain/runner_texts.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr std::string_view kDeployTag = "InvisibleCloudDeployCard";

// English is the fallback: a value outside the enum also reaches the return after the switch. The
// three texts are built before the call whichever is chosen, so they must be cheap and free of
// side effects.
std::string deployPick(Language language, std::string en, std::string fr, std::string ru) {
  switch (language) {
    case Language::fr: return fr;
    case Language::ru: return ru;
    case Language::en: break;
  }
  return en;
}

// Searches from both ends for a character that is not white space. For "  ab " first is at offset
// 2 and last just past offset 3, which gives "ab". For blank text first is the end and last the
// beginning, so the comparison yields an empty string instead of a reversed range. The unsigned
// char parameter matters because std::isspace is undefined for negative values.
std::string deployTrimmed(const std::string& text) {
  const auto first = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
  const auto last = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c); }).base();
  return first < last ? std::string(first, last) : std::string();
}

}  // namespace

// The inputs of one deployment, copied when it starts, so that later changes of provider, region
// or broker on the card do not reach a server already being ordered. The callbacks hold it by
// shared pointer, which keeps it alive after its entry in running_ is erased.
struct InvisibleDeploymentController::Run {
  std::string sessionId;
  std::string strategyId;
  std::string userId;
  std::string token;
  Language language = Language::en;
  CloudProvider provider = CloudProvider::digitalOcean;
  CloudRegion region;
  std::string broker;
  std::string brokerEnv;
  bool remember = true;
  // Held only until the backend has it.
  BrokerCredential brokerKey;
  // The record's broker and mode before this deployment.
  std::string recordBroker;
  std::string recordEnv;
  // A heartbeat must be later than this to count, so it is taken from the backend's clock and not
  // from the loop's.
  DateTime startedAt;          // on the backend's clock
  DateTime heartbeatWaitFrom;  // on the loop's clock
  // Cleared by detach. The chain still goes on to create and record the server, but step texts,
  // the error message and the final result are no longer written to the state.
  bool attached = true;
  // Receives the outcome once the run ends. It gets true as soon as the server is active, even if
  // no heartbeat came in time. It is not called when the controller is destroyed first.
  std::function<void(bool)> done;
};

InvisibleDeploymentController::InvisibleDeploymentController(CloudVpsService& cloud, RunnerRepository& sessions, BackendClock& clock,
                                                             SecureCredentialStore* secrets, EventLoop& loop,
                                                             DeploymentSettings settings, RunnerBrokerKeyWriter brokerKeys)
    : cloud_(cloud),
      sessions_(sessions),
      clock_(clock),
      secrets_(secrets),
      loop_(loop),
      settings_(std::move(settings)),
      brokerKeys_(std::move(brokerKeys)) {}

// Callbacks hold only a weak reference to alive_. It expires with the controller, and they then
// return before touching a member, which is why the test comes first in each of them.
InvisibleDeploymentController::~InvisibleDeploymentController() { *alive_ = false; }

// One key per provider, so the token of one does not overwrite the token of another. Reads and
// writes pass it through userSecretKey, and both sides must build it the same way or a saved token
// is not found.
std::string InvisibleDeploymentController::cloudTokenKey(CloudProvider provider) {
  return "ov_cloud_token_" + std::string(cloudProviderId(provider));
}

// Returns a copy, so a caller can keep it as a snapshot while updates go on. A session without an
// entry reads as the default state and gets no entry by being read.
InvisibleDeployState InvisibleDeploymentController::state(const std::string& sessionId) const {
  const auto it = states_.find(sessionId);
  return it == states_.end() ? InvisibleDeployState{} : it->second;
}

// The single place where a state is changed. It creates the entry on first use, applies the change
// and then emits, so subscribers see the finished change. It emits even when the change turned out
// to do nothing.
void InvisibleDeploymentController::update(const std::string& sessionId, const std::function<void(InvisibleDeployState&)>& change) {
  InvisibleDeployState& s = states_[sessionId];
  change(s);
  changes_.emit({sessionId, s});
}

// Keeps the step's title and replaces its detail and state. An index beyond the list, as when the
// steps are not built yet, changes nothing.
void InvisibleDeploymentController::setStep(const std::string& sessionId, std::size_t index, ProvisioningStepState state,
                                            std::string detail) {
  update(sessionId, [&](InvisibleDeployState& s) {
    if (index >= s.steps.size()) return;
    s.steps[index] = ProvisioningStepItem{s.steps[index].title, std::move(detail), state};
  });
}

// A region belongs to its provider, so a new provider resets the region to the first in its list,
// which must therefore not be empty. The steps are rebuilt as well, which discards any progress
// they showed.
void InvisibleDeploymentController::setProvider(const std::string& sessionId, CloudProvider provider, Language language) {
  update(sessionId, [&](InvisibleDeployState& s) {
    s.selectedProvider = provider;
    s.selectedRegion = cloudRegions(provider).front();
    s.steps = buildProvisioningSteps(provider, language);
  });
}
void InvisibleDeploymentController::setRegion(const std::string& sessionId, CloudRegion region) {
  update(sessionId, [&](InvisibleDeployState& s) { s.selectedRegion = std::move(region); });
}
void InvisibleDeploymentController::setBroker(const std::string& sessionId, std::string broker) {
  update(sessionId, [&](InvisibleDeployState& s) { s.selectedBroker = std::move(broker); });
}
void InvisibleDeploymentController::setBrokerEnv(const std::string& sessionId, std::string brokerEnv) {
  update(sessionId, [&](InvisibleDeployState& s) { s.brokerEnv = std::move(brokerEnv); });
}
void InvisibleDeploymentController::setRememberCredentials(const std::string& sessionId, bool remember) {
  update(sessionId, [&](InvisibleDeployState& s) { s.rememberCredentials = remember; });
}
// Builds the steps only when there are none, so showing the card again keeps the progress of a
// deployment under way.
void InvisibleDeploymentController::initStepsIfNeeded(const std::string& sessionId, Language language) {
  update(sessionId, [&](InvisibleDeployState& s) {
    if (s.steps.empty()) s.steps = buildProvisioningSteps(s.selectedProvider, language);
  });
}

// Looks up the token of the provider selected at this moment, so the answer changes with
// setProvider. A missing store and a failed read both come back as no token, and only the failed
// read is logged.
std::optional<std::string> InvisibleDeploymentController::savedCloudToken(const std::string& userId,
                                                                          const std::string& sessionId) const {
  if (!secrets_) return std::nullopt;
  try {
    return secrets_->read(userSecretKey(userId, cloudTokenKey(state(sessionId).selectedProvider)));
  } catch (const std::exception& e) {
    AppLog::w("Failed reading cloud token from secure storage: " + std::string(e.what()), "RunnerCredentialsStorage");
    return std::nullopt;
  }
}

// Does not cancel anything: the run stays in running_ and goes on. It ends through finish at the
// next heartbeat tick, or through fail if a step goes wrong before that. Without a running
// deployment this does nothing.
void InvisibleDeploymentController::detach(const std::string& sessionId) {
  if (auto it = running_.find(sessionId); it != running_.end()) it->second->attached = false;
}

// Refuses a second deployment of the same session and a blank token before anything is registered
// or sent. Otherwise it copies the choices into a run, resets the visible state and validates the
// token. Both refusals call done(false) before this method returns, so the caller must be ready
// for a call from inside its own call.
void InvisibleDeploymentController::startDeployment(const RunnerSession& session, const std::string& userId,
                                                    const std::string& token, const BrokerCredential& brokerKey,
                                                    Language language, std::function<void(bool)> done) {
  const std::string sessionId = session.id;
  if (running_.count(sessionId)) {
    AppLog::w("A deployment of session " + sessionId + " is already running", kDeployTag);
    return done(false);
  }
  const std::string trimmed = deployTrimmed(token);
  if (trimmed.empty()) {
    update(sessionId, [&](InvisibleDeployState& s) {
      s.errorMessage = deployPick(language, "Please paste your Cloud API token below.", "Veuillez coller votre jeton API Cloud ci-dessous.",
                                  "Пожалуйста, вставьте Ваш API-токен облачного провайдера ниже.");
    });
    return done(false);
  }
  // Provider, region, broker and mode come from the card's state, not from the session. The
  // session's own broker and mode are kept beside them, so that recordBrokerSelection can tell
  // whether the record must change.
  const InvisibleDeployState current = state(sessionId);
  auto run = std::make_shared<Run>();
  run->sessionId = sessionId;
  run->strategyId = session.strategyId;
  run->userId = userId;
  run->token = trimmed;
  run->language = language;
  run->provider = current.selectedProvider;
  run->region = current.selectedRegion;
  run->broker = current.selectedBroker;
  run->brokerEnv = current.brokerEnv;
  run->remember = current.rememberCredentials;
  run->brokerKey = brokerKey.trimmed();
  run->recordBroker = session.broker;
  run->recordEnv = session.brokerEnv;
  run->startedAt = clock_.now();
  run->done = std::move(done);
  // Registered before the first request goes out, so a second start is refused for as long as this
  // one runs.
  running_[sessionId] = run;
  // Removes what an earlier attempt left behind. The server id matters most: fail offers
  // destruction when one is present, and destroyServer prefers it to the id on the session's
  // record.
  update(sessionId, [&](InvisibleDeployState& s) {
    s.steps = buildProvisioningSteps(run->provider, language);
    s.isDeploying = true;
    s.errorMessage.reset();
    s.serverId.reset();
    s.serverIp.reset();
    s.heartbeatVerified = false;
    s.latencyMs = 0;
    s.offerDestroy = false;
  });
  setStep(sessionId, 0, ProvisioningStepState::inProgress,
          deployPick(language, "Secure connection in progress...", "Connexion sécurisée en cours...", "Установление защищенного соединения..."));
  std::weak_ptr<bool> alive = alive_;
  cloud_.validateToken(run->token, run->provider, [this, alive, run](CloudAccountInfo info) {
    if (alive.expired()) return;
    // A rejected token does not go through fail: nothing has been ordered, so the reason is shown
    // on step 0 and no general error message is set. The entry in running_ is erased before done
    // is called, so done may start another attempt.
    if (!info.isValid) {
      const std::string why = info.errorMessage.value_or(deployPick(run->language, "Invalid token", "Jeton non valide", "Недействительный токен"));
      running_.erase(run->sessionId);
      if (run->attached) {
        setStep(run->sessionId, 0, ProvisioningStepState::failed, why);
        update(run->sessionId, [](InvisibleDeployState& s) { s.isDeploying = false; });
      }
      return run->done(false);
    }
    // The token is stored only after the provider has accepted it, so a mistyped one does not
    // replace a good one. A store that fails is logged and does not stop the deployment.
    if (run->remember && secrets_) {
      try {
        secrets_->write(userSecretKey(run->userId, "ov_remember_runner_credentials"), "true");
        secrets_->write(userSecretKey(run->userId, cloudTokenKey(run->provider)), run->token);
      } catch (const std::exception& e) {
        AppLog::w("Failed writing cloud token to secure storage: " + std::string(e.what()), "RunnerCredentialsStorage");
      }
    }
    const std::string who = info.email.value_or(deployPick(run->language, "Active", "Actif", "Активен"));
    if (run->attached) {
      setStep(run->sessionId, 0, ProvisioningStepState::completed,
              deployPick(run->language, "Account validated (", "Compte validé (", "Аккаунт подтвержден (") + who + ")");
      setStep(run->sessionId, 1, ProvisioningStepState::inProgress,
              deployPick(run->language, "Ordering machine and configuring firewall...",
                         "Commande de la machine et configuration du pare-feu...", "Заказ сервера и настройка брандмауэра..."));
    }
    writeBrokerKey(run);
  });
}

// Saves the typed broker key through the injected writer before the server is ordered, so that a
// refused key costs no machine. With no key typed, it goes straight on to the record.
void InvisibleDeploymentController::writeBrokerKey(const std::shared_ptr<Run>& run) {
  if (run->brokerKey.empty()) {
    AppLog::i("No broker key typed for " + run->broker + ": the runner reads the one already linked", kDeployTag);
    return recordBrokerSelection(run);
  }
  // Moves the key out of the run, which lives until the end of the deployment, so the secret does
  // not stay in it through the later steps.
  const BrokerCredential key = std::exchange(run->brokerKey, BrokerCredential{});
  const auto broker = tryParseSupportedBroker(run->broker);
  // Gives every refusal the same wording with its own reason and ends the run. It is used for an
  // unknown broker, a missing writer and an error from the writer.
  const auto refused = [this, run](const std::string& why) {
    fail(run, runner_texts::fill(runner_texts::kBrokerKeyNotSaved, run->language, {why}));
  };
  if (!broker) return refused(getExceptionString(InvalidArgumentException(), run->language));
  if (!brokerKeys_) return refused(getExceptionString(UnavailableException(), run->language));
  std::weak_ptr<bool> alive = alive_;
  brokerKeys_(*broker, isTestEnvironment(run->brokerEnv), key, [this, alive, run, refused](AppExceptionPtr error) {
    if (alive.expired()) return;
    if (error) return refused(getExceptionString(*error, run->language));
    recordBrokerSelection(run);
  });
}

void InvisibleDeploymentController::recordBrokerSelection(const std::shared_ptr<Run>& run) {
  // The runner reads the broker, mode and key of its record: the card's choice goes there first.
  const std::string mode = isTestEnvironment(run->brokerEnv) ? "demo" : "live";
  // A record made without a mode is a demo one.
  const std::string recorded = isTestEnvironment(run->recordEnv.empty() ? "demo" : run->recordEnv) ? "demo" : "live";
  // Skips the write when the record already says the same. With the same broker, a card in a test
  // mode and a record without a mode, both sides come out as "demo" and nothing is written. A card
  // set to live against that record gives "live" and "demo", so the record is updated first.
  if (run->broker == run->recordBroker && mode == recorded) return afterValidation(run);
  std::weak_ptr<bool> alive = alive_;
  sessions_.updateBrokerSelection(run->sessionId, run->broker, mode, [this, alive, run](std::exception_ptr written) {
    if (alive.expired()) return;
    if (written) return fail(run, getExceptionString(written, run->language));
    afterValidation(run);
  });
}

// Asks for an enrolment code and passes it to the new server within its configuration. The code is
// requested only after the broker selection is recorded, since the runner takes its broker from
// there. Neither the cloud token nor the broker key is put into that configuration.
void InvisibleDeploymentController::afterValidation(const std::shared_ptr<Run>& run) {
  std::weak_ptr<bool> alive = alive_;
  sessions_.createRunnerEnrolment(run->sessionId, [this, alive, run](Outcome<std::string> code) {
    if (alive.expired()) return;
    if (!code) return fail(run, getExceptionString(code.error(), run->language));
    RunnerServerConfig config;
    config.enrolmentCode = code.value();
    config.backendUrl = settings_.backendUrl;
    config.anonKey = settings_.anonKey;
    config.broker = run->broker;
    config.brokerEnv = run->brokerEnv;
    config.sshAuthorizedKey = settings_.sshAuthorizedKey;
    config.runnerImage = settings_.runnerImage;
    cloud_.provisionInstance(run->token, run->provider, run->region.id, run->sessionId, config,
                             [this, alive, run](CloudCreateOutcome created) {
                               if (alive.expired()) return;
                               if (!created.server) {
                                 std::string text = created.error ? getExceptionString(*created.error, run->language) : std::string();
                                 // Adds the provider's own text unless the translated one already
                                 // contains it. "Refused" with "quota reached" becomes "Refused:
                                 // quota reached", while "Refused: quota reached" stays as it is.
                                 // Without a translated text, the provider's stands alone.
                                 if (!created.errorText.empty() && text.find(created.errorText) == std::string::npos) {
                                   text = text.empty() ? created.errorText : text + ": " + created.errorText;
                                 }
                                 return fail(run, text);
                               }
                               afterCreate(run, *created.server);
                             });
  });
}

void InvisibleDeploymentController::afterCreate(const std::shared_ptr<Run>& run, const CloudProvisionResult& server) {
  // Written even when the run is detached, so that the machine can still be destroyed from this
  // state.
  update(run->sessionId, [&](InvisibleDeployState& s) { s.serverId = server.id; });
  if (run->attached) {
    setStep(run->sessionId, 1, ProvisioningStepState::completed,
            deployPick(run->language, "Server created (ID: ", "Serveur créé (ID : ", "Сервер создан (ID: ") + server.id + ")");
    setStep(run->sessionId, 2, ProvisioningStepState::inProgress,
            deployPick(run->language, "Initializing Docker and launching node...", "Initialisation de Docker et lancement du nœud...",
                       "Инициализация Docker и запуск ноды..."));
  }
  // These values are copied into the callbacks below, as is the server's id, because the server
  // parameter is a reference that need not last until they run.
  const std::string providerId(cloudProviderId(run->provider));
  const std::string regionText = cloudRegionText(run->region);
  std::weak_ptr<bool> alive = alive_;
  // The server is on the record before anything else can fail, so that it is never lost.
  sessions_.updateServerDetails(
      run->sessionId, providerId, server.id, std::nullopt, regionText,
      [this, alive, run, serverId = server.id, providerId, regionText](std::exception_ptr recorded) {
        if (alive.expired()) return;
        if (recorded) return fail(run, getExceptionString(recorded, run->language));
        cloud_.pollInstanceReady(
            run->token, serverId, run->provider,
            [this, alive, run](int elapsed, std::optional<std::string>) {
              if (alive.expired() || !run->attached) return;
              // Step 1 stays completed and only its text counts the seconds, while step 2 is the
              // one shown in progress.
              setStep(run->sessionId, 1, ProvisioningStepState::completed,
                      deployPick(run->language, "IP allocation & startup (", "Attribution de l'IP & démarrage (", "Выделение IP и запуск (") +
                          std::to_string(elapsed) + deployPick(run->language, "s)...", "s)...", " с)..."));
            },
            [this, alive, run, serverId, providerId, regionText](std::optional<std::string> ip) {
              if (alive.expired()) return;
              const std::string name(cloudProviderDisplayName(run->provider));
              // No address means that the wait ran out, not that the machine is gone. Its id is
              // already in the state and on the record, so fail can offer to destroy it.
              if (!ip) {
                return fail(run, deployPick(run->language, "Timeout while allocating public IP. Check your " + name + " control panel.",
                                            "Délai d'attente dépassé lors de l'attribution de l'IP publique. Vérifiez le panneau de configuration de " +
                                                name + ".",
                                            "Истекло время ожидания выделения публичного IP. Проверьте панель управления " + name + "."));
              }
              update(run->sessionId, [&](InvisibleDeployState& s) { s.serverIp = *ip; });
              if (run->attached) {
                setStep(run->sessionId, 2, ProvisioningStepState::completed,
                        deployPick(run->language, "Docker started • IP: ", "Docker démarré • IP : ", "Docker запущен • IP: ") + *ip);
                setStep(run->sessionId, 3, ProvisioningStepState::inProgress,
                        deployPick(run->language, "Waiting for first 24/7 signal...", "En attente du premier signal 24/7...",
                                   "Ожидание первого круглосуточного сигнала..."));
              }
              // Repeats the first write with the address filled in. The heartbeat wait starts only
              // once this has succeeded.
              sessions_.updateServerDetails(run->sessionId, providerId, serverId, *ip, regionText,
                                            [this, alive, run](std::exception_ptr written) {
                                              if (alive.expired()) return;
                                              if (written) return fail(run, getExceptionString(written, run->language));
                                              // The limit is counted from here, so the time spent
                                              // on creating the machine and waiting for its
                                              // address does not shorten the heartbeat wait.
                                              run->heartbeatWaitFrom = loop_.now();
                                              waitForHeartbeat(run);
                                            });
            });
      });
}

// Makes one check after each interval and schedules the next only when the reply to the last has
// arrived, so checks do not overlap however slow the backend is. The limit is tested after a
// reply: if the interval were 5 seconds and the limit 12, with instant replies, checks would run
// at 5, 10 and 15 seconds and the wait would end at 15.
void InvisibleDeploymentController::waitForHeartbeat(const std::shared_ptr<Run>& run) {
  std::weak_ptr<bool> alive = alive_;
  loop_.schedule(kHeartbeatInterval, [this, alive, run] {
    if (alive.expired()) return;
    // Nobody is watching any more, so the polling ends here. The server is already on the record
    // with its address.
    if (!run->attached) return finish(run, std::nullopt);
    const Duration elapsed = loop_.now().difference(run->heartbeatWaitFrom);
    const auto secondsElapsed = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    setStep(run->sessionId, 3, ProvisioningStepState::inProgress,
            deployPick(run->language, "Docker init & waiting for first signal... (", "Initialisation de Docker & attente du premier signal... (",
                       "Инициализация Docker и ожидание первого сигнала... (") +
                std::to_string(secondsElapsed) + deployPick(run->language, "s)", "s)", " с)"));
    // A failed lookup counts as no beat yet and is tried again until the limit, so a short loss of
    // connection does not fail a deployment whose server exists.
    sessions_.getRunnerSession(run->strategyId, [this, alive, run](Outcome<std::optional<RunnerSession>> found) {
      if (alive.expired()) return;
      if (!found) {
        AppLog::d("Heartbeat check error during provisioning: " + errorText(found.error()), kDeployTag);
      } else if (found.value() && found.value()->lastHeartbeatAt && found.value()->lastHeartbeatAt->isAfter(run->startedAt)) {
        // Only a beat after this deployment began shows that the new server's runner is up.
        return finish(run, *found.value());
      }
      // Running out of time is not a failure: finish reports the server as active with its
      // heartbeat unverified, since the container may still be starting.
      if (loop_.now().difference(run->heartbeatWaitFrom) >= kHeartbeatLimit) return finish(run, std::nullopt);
      waitForHeartbeat(run);
    });
  });
}

// Ends a run in one of three ways. With a beating session it reports the first signal and marks
// the heartbeat verified. Without one it still completes the last step and calls done(true),
// leaving heartbeatVerified false. A detached run changes no state and gives done(false), even if
// its server is up.
void InvisibleDeploymentController::finish(const std::shared_ptr<Run>& run, const std::optional<RunnerSession>& beating) {
  running_.erase(run->sessionId);
  if (!run->attached) return run->done(false);
  const std::string ip = state(run->sessionId).serverIp.value_or("");
  std::string text;
  if (beating) {
    // A latency below 1 is shown as "Live" instead of "0 ms", while 42 gives "42 ms".
    const std::string latency = beating->latencyMs < 1 ? std::string("Live") : std::to_string(beating->latencyMs) + " ms";
    text = deployPick(run->language, "Connected successfully! First signal received (", "Connexion réussie ! Premier signal reçu (",
                      "Успешное подключение! Получен первый сигнал (") +
           latency + ").";
  } else {
    text = deployPick(run->language, "Server active (IP: " + ip + "). Container startup in progress.",
                      "Serveur actif (IP : " + ip + "). Démarrage du conteneur en cours.",
                      "Сервер активен (IP: " + ip + "). Запуск контейнера...");
  }
  setStep(run->sessionId, 3, ProvisioningStepState::completed, text);
  update(run->sessionId, [&](InvisibleDeployState& s) {
    s.isDeploying = false;
    s.heartbeatVerified = beating.has_value();
    s.latencyMs = beating ? beating->latencyMs : 0;
  });
  AppLog::i("runner_deployed (provider: " + std::string(cloudProviderId(run->provider)) + ", broker: " + run->broker + ", env: " +
                run->brokerEnv + ", heartbeat_verified: " + (beating ? "true" : "false") + ")",
            kDeployTag);
  run->done(true);
}

// The common end for failures after the token was accepted. The session is freed first, so that
// done may start a new attempt. A detached run leaves only the log line and done(false).
void InvisibleDeploymentController::fail(const std::shared_ptr<Run>& run, const std::string& errorText) {
  running_.erase(run->sessionId);
  AppLog::w("runner_deployment_failed (provider: " + std::string(cloudProviderId(run->provider)) + ", broker: " + run->broker +
                "): " + errorText,
            kDeployTag);
  if (run->attached) {
    update(run->sessionId, [&](InvisibleDeployState& s) {
      // Marks the first step in progress, which is the one the chain had reached. Step 1 is set in
      // progress before the broker key is saved, so a refused key or a failed enrolment also shows
      // there. Completed steps keep their text.
      for (auto& step : s.steps) {
        if (step.state == ProvisioningStepState::inProgress) {
          step = ProvisioningStepItem{step.title, deployPick(run->language, "Step failed", "Étape échouée", "Этап не выполнен"),
                                      ProvisioningStepState::failed};
          break;
        }
      }
      s.errorMessage = deployPick(run->language, "Error during deployment: ", "Erreur lors du déploiement : ", "Ошибка при развертывании: ") +
                       errorText;
      s.isDeploying = false;
      // An id is present only once a machine has been created, so a failure before that offers
      // nothing to destroy.
      s.offerDestroy = s.serverId.has_value();
    });
  }
  run->done(false);
}

// Destroys the server at the provider first and clears it from the session's record afterwards. In
// the other order, a failed destruction would leave a running machine that the record no longer
// names.
void InvisibleDeploymentController::destroyServer(const RunnerSession& session, const std::string& token, Language language,
                                                        std::function<void(bool)> done) {
  const InvisibleDeployState current = state(session.id);
  // The id from this state wins, and the session's recorded one serves when there is none, for
  // example after a restart. The provider is chosen by the same test. An empty recorded id counts
  // as no server and gives done(false) without a request.
  const std::optional<std::string> serverId = current.serverId ? current.serverId : session.cloudInstanceId;
  const CloudProvider provider = current.serverId ? current.selectedProvider : cloudProviderFromId(session.cloudProvider);
  if (!serverId || serverId->empty()) return done(false);
  std::weak_ptr<bool> alive = alive_;
  const std::string sessionId = session.id;
  cloud_.destroyInstance(deployTrimmed(token), *serverId, provider,
                         [this, alive, sessionId, serverId = *serverId, provider, language, done = std::move(done)](bool destroyed) {
                           if (alive.expired()) return;
                           // The id stays in the state and on the record, so the user can try
                           // again or find the machine by the id in the message.
                           if (!destroyed) {
                             const std::string name(cloudProviderDisplayName(provider));
                             update(sessionId, [&](InvisibleDeployState& s) {
                               s.errorMessage = deployPick(language, "The server " + serverId + " could not be destroyed: delete it in the " + name + " control panel.",
                                                           "Le serveur " + serverId + " n'a pas pu être supprimé : supprimez-le dans le panneau de configuration de " + name + ".",
                                                           "Не удалось удалить сервер " + serverId + ": удалите его в панели управления " + name + ".");
                             });
                             return done(false);
                           }
                           sessions_.clearServerDetails(sessionId, [this, alive, sessionId, done](std::exception_ptr cleared) {
                             if (alive.expired()) return;
                             // The machine is gone even if the record could not be cleared, so
                             // this is only logged. The state is still reset and done gets true.
                             if (cleared) AppLog::w("The destroyed server stays named on session " + sessionId, kDeployTag);
                             update(sessionId, [](InvisibleDeployState& s) {
                               s.serverId.reset();
                               s.serverIp.reset();
                               s.offerDestroy = false;
                               s.errorMessage.reset();
                             });
                             done(true);
                           });
                         });
}

}  // namespace zedevid
