// The development backend against hostile and broken clients: each frame or request below gets an
// answer (or its own connection closed), and the server goes on answering everyone else.

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <sys/socket.h>
#include <sys/time.h>

#include <filesystem>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "backend_env.h"
#include "domain/core/text.h"
#include "domain/services/url.h"
#include "support/backend/dev_server_process.h"
#include "support/backend/pg_connection.h"

namespace zedevid {
namespace {

using testing::DevBackend;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

std::string percentDecode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// A realtime socket spoken to frame by frame; a read waits at most ten seconds.
class RealtimeSocket {
 public:
  RealtimeSocket(const std::string& url, const std::string& apikey) : ws_(ioc_) {
    const auto port = url.substr(url.rfind(':') + 1);
    asio::ip::tcp::resolver resolver(ioc_);
    asio::connect(ws_.next_layer(), resolver.resolve("127.0.0.1", port));
    timeval tv{10, 0};
    ::setsockopt(ws_.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ws_.handshake("127.0.0.1:" + port, "/realtime/v1/websocket?apikey=" + apikey + "&vsn=1.0.0");
  }

  void send(const std::string& text) { ws_.write(asio::buffer(text)); }
  void send(const Json& message) { send(message.dump()); }

  // The next message that `wanted` accepts; null when the socket ends or stays silent.
  Json next(const std::function<bool(const Json&)>& wanted) {
    for (int i = 0; i < 200; ++i) {
      beast::flat_buffer buffer;
      beast::error_code ec;
      ws_.read(buffer, ec);
      if (ec) return Json();
      const Json m = Json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
      if (wanted(m)) return m;
    }
    return Json();
  }
  // The reply to the message with `ref`.
  Json reply(const std::string& ref) {
    return next([&](const Json& m) { return m.value("event", "") == "phx_reply" && m.value("ref", Json()) == ref; });
  }
  // Any reply at all (for frames whose ref could not be read).
  Json anyReply() {
    return next([](const Json& m) { return m.value("event", "") == "phx_reply"; });
  }

  Json join(const std::string& topic, const std::string& table, const std::string& token, const std::string& ref) {
    send(Json{{"topic", topic}, {"event", "phx_join"}, {"ref", ref}, {"join_ref", ref},
              {"payload", {{"access_token", token},
                           {"config", {{"postgres_changes", Json::array({{{"event", "*"}, {"schema", "public"},
                                                                           {"table", table}}})}}}}}});
    return reply(ref);
  }

 private:
  asio::io_context ioc_;
  websocket::stream<asio::ip::tcp::socket> ws_;
};

class HostileBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = DevBackend::load();
    if (!loaded) GTEST_SKIP() << "the development backend fixture is not running";
    backend = *loaded;
  }

  void expectHealthy() {
    auto c = backend.http();
    const auto res = c.Get("/health");
    ASSERT_TRUE(res) << "the server stopped answering";
    EXPECT_EQ(res->status, 200);
  }

  httplib::Result post(const std::string& path, const std::string& body, const std::string& bearer = {}) {
    auto c = backend.http();
    return c.Post(path, backend.headers(bearer), body, "application/json");
  }

  DevBackend backend;
};

TEST_F(HostileBackend, MalformedRealtimeFramesGetAnErrorReplyAndTheServerGoesOn) {
  RealtimeSocket socket(backend.url, backend.anonKey);
  struct Case {
    const char* name;
    std::string frame;
  };
  const std::string deep = R"({"topic":"phoenix","event":"heartbeat","payload":)" + std::string(30000, '[') +
                           std::string(30000, ']') + "}";
  const std::vector<Case> cases{
      {"numeric topic", R"({"topic":1,"event":"heartbeat","ref":"1"})"},
      {"null token", R"({"topic":"realtime:a","event":"phx_join","ref":"2","payload":{"access_token":null,"config":{"postgres_changes":[{"table":7}]}}})"},
      {"numeric table", R"({"topic":"realtime:b","event":"phx_join","ref":"3","payload":{"config":{"postgres_changes":[{"table":7}]}}})"},
      {"entry that is no object", R"({"topic":"realtime:c","event":"phx_join","ref":"4","payload":{"config":{"postgres_changes":[1,"x"]}}})"},
      {"changes that are no list", R"({"topic":"realtime:d","event":"phx_join","ref":"5","payload":{"config":{"postgres_changes":"all"}}})"},
      {"payload that is no object", R"({"topic":"realtime:e","event":"phx_join","ref":"6","payload":"x"})"},
      {"numeric refresh token", R"({"topic":"realtime:e","event":"access_token","ref":"7","payload":{"access_token":5}})"},
      {"numeric ref", R"({"topic":"phoenix","event":"heartbeat","ref":8})"},
      {"not JSON", "{\"topic\":"},
      {"a list", "[1,2,3]"},
      {"nested far too deep", deep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    socket.send(c.frame);
    const Json answer = socket.anyReply();
    ASSERT_TRUE(answer.is_object()) << "no reply";
    EXPECT_EQ(answer["payload"]["status"], "error");
  }
  // The same socket still works.
  socket.send(Json{{"topic", "phoenix"}, {"event", "heartbeat"}, {"ref", "ok"}, {"payload", Json::object()}});
  EXPECT_EQ(socket.reply("ok")["payload"]["status"], "ok");
  expectHealthy();
}

TEST_F(HostileBackend, AListenerOnSystemConfigurationsSurvivesADelete) {
  RealtimeSocket socket(backend.url, backend.anonKey);
  ASSERT_EQ(socket.join("realtime:config", "system_configurations", backend.anonKey, "1")["payload"]["status"], "ok");
  const std::string key = "hostile_probe_" + DevBackend::uniqueEmail("k").substr(2, 8);
  testing::pgExec(backend.db, "insert into public.system_configurations (key, value) values ($1, '{}'::jsonb)", {key});
  testing::pgExec(backend.db, "delete from public.system_configurations where key = $1", {key});
  const Json deleted = socket.next([&](const Json& m) {
    return m.value("event", "") == "postgres_changes" && m["payload"]["data"]["type"] == "DELETE" &&
           m["payload"]["data"]["old_record"]["key"] == key;
  });
  EXPECT_TRUE(deleted.is_object()) << "the deletion was not delivered";
  expectHealthy();
}

// A deleted strategy cannot be read again: its deletion reaches its author (also through a filter on
// the author's column), and every signed-in reader only when the strategy was published.
TEST_F(HostileBackend, AStrategysDeletionReachesItsAuthorAndPublishedOnesEveryReader) {
  const Json a = backend.signUp("rt-del-a");
  const Json b = backend.signUp("rt-del-b");
  const std::string aId = a["user"]["id"].get<std::string>();
  RealtimeSocket author(backend.url, backend.anonKey);
  RealtimeSocket reader(backend.url, backend.anonKey);
  const std::string tokenA = a["access_token"].get<std::string>();
  author.send(Json{{"topic", "realtime:own"}, {"event", "phx_join"}, {"ref", "1"}, {"join_ref", "1"},
                   {"payload", {{"access_token", tokenA},
                                {"config", {{"postgres_changes", Json::array({{{"event", "*"}, {"schema", "public"},
                                                                                {"table", "strategies"},
                                                                                {"filter", "author_id=eq." + aId}}})}}}}}});
  ASSERT_EQ(author.reply("1")["payload"]["status"], "ok");
  ASSERT_EQ(reader.join("realtime:all", "strategies", b["access_token"].get<std::string>(), "1")["payload"]["status"], "ok");

  auto deletionOf = [](RealtimeSocket& socket, const std::string& id) {
    return socket.next([&](const Json& m) {
      return m.value("event", "") == "postgres_changes" && m["payload"]["data"]["type"] == "DELETE" &&
             m["payload"]["data"]["old_record"]["id"] == id;
    });
  };
  const auto make = [&](const std::string& name, bool published) {
    return *testing::pgValue(backend.db,
                             "insert into public.strategies (author_id, name, is_published) values ($1, $2, $3) returning id",
                             {aId, name, published ? "true" : "false"});
  };
  const std::string hidden = make("Hidden", false);
  const std::string shown = make("Shown", true);
  testing::pgExec(backend.db, "delete from public.strategies where id = $1", {hidden});
  testing::pgExec(backend.db, "delete from public.strategies where id = $1", {shown});

  EXPECT_TRUE(deletionOf(author, hidden).is_object()) << "the author was not told of the deletion";
  EXPECT_TRUE(deletionOf(author, shown).is_object());
  // The reader's socket delivers in order: the published deletion comes, the hidden one never did.
  const Json seen = reader.next([&](const Json& m) {
    return m.value("event", "") == "postgres_changes" && m["payload"]["data"]["type"] == "DELETE";
  });
  ASSERT_TRUE(seen.is_object()) << "the published strategy's deletion did not reach the reader";
  EXPECT_EQ(seen["payload"]["data"]["old_record"]["id"], shown) << "the reader learnt of a strategy it never saw";
  expectHealthy();
}

TEST_F(HostileBackend, RealtimeChannelsAreCappedAndARefreshByAnotherUserClosesTheChannel) {
  const Json a = backend.signUp("rt-a");
  const Json b = backend.signUp("rt-b");
  RealtimeSocket socket(backend.url, backend.anonKey);
  const std::string tokenA = a["access_token"].get<std::string>();
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(socket.join("realtime:n" + std::to_string(i), "notifications", tokenA, std::to_string(i))["payload"]["status"],
              "ok");
  }
  EXPECT_EQ(socket.join("realtime:n100", "notifications", tokenA, "100")["payload"]["status"], "error");
  // Another user's token is no refresh of this channel's: the channel ends.
  socket.send(Json{{"topic", "realtime:n0"}, {"event", "access_token"}, {"ref", "r"},
                   {"payload", {{"access_token", b["access_token"]}}}});
  const Json closed = socket.next([](const Json& m) { return m.value("topic", "") == "realtime:n0" && m["event"] == "system"; });
  EXPECT_EQ(closed["payload"]["status"], "error");
  expectHealthy();
}

TEST_F(HostileBackend, HostileRequestsAreAnsweredAndTheServerGoesOn) {
  const std::string secret = backend.secret();
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  const std::string goodToken = testing::forgeToken(Json{{"role", "anon"}, {"exp", now + 600}}, secret);
  struct Case {
    const char* name;
    std::function<httplib::Result(httplib::Client&)> send;
    int status;
  };
  auto withToken = [&](const std::string& token) {
    return [this, token](httplib::Client& c) {
      return c.Get("/rest/v1/system_configurations", httplib::Headers{{"apikey", backend.anonKey},
                                                                        {"Authorization", "Bearer " + token}});
    };
  };
  const std::string nested = std::string(100000, '[') + std::string(100000, ']');
  const std::vector<Case> cases{
      {"row write nested 100,000 deep",
       [&](httplib::Client& c) {
         return c.Post("/rest/v1/user_activity_logs", backend.headers(),
                       R"({"visitor_id":"00000000-0000-4000-8000-000000000001","event_type":"x","metadata":)" + nested + "}",
                       "application/json");
       },
       400},
      {"sign-up nested 100,000 deep",
       [&](httplib::Client& c) {
         return c.Post("/auth/v1/signup", backend.headers(),
                       R"({"email":"deep@example.test","password":"secret1","data":)" + nested + "}", "application/json");
       },
       400},
      {"procedure arguments nested deep",
       [&](httplib::Client& c) {
         return c.Post("/rest/v1/rpc/is_strategy_locked", backend.headers(), R"({"p_strategy_id":)" + nested + "}",
                       "application/json");
       },
       400},
      {"sign-in with a 1 MB address",
       [&](httplib::Client& c) {
         return c.Post("/auth/v1/token?grant_type=password", backend.headers(),
                       Json{{"email", std::string(1 << 20, 'a') + "@example.test"}, {"password", "x"}}.dump(),
                       "application/json");
       },
       400},
      {"expiry 1e300", withToken(testing::forgeToken(Json{{"role", "anon"}, {"exp", 1e300}}, secret)), 401},
      {"expiry INT64_MIN",
       withToken(testing::forgeToken(Json{{"role", "anon"}, {"exp", std::numeric_limits<std::int64_t>::min()}}, secret)),
       401},
      {"numeric role", withToken(testing::forgeToken(Json{{"role", 7}, {"exp", now + 600}}, secret)), 401},
      {"numeric subject", withToken(testing::forgeToken(Json{{"role", "authenticated"}, {"sub", 1}}, secret)), 401},
      {"trailing junk after the signature", withToken(goodToken + "=junk"), 401},
      {"padding after the signature", withToken(goodToken + "="), 401},
      {"the good token itself", withToken(goodToken), 200},
      {"the key in the query string is no filter",
       [&](httplib::Client& c) { return c.Get("/rest/v1/system_configurations?apikey=" + backend.anonKey); }, 200},
      {"a request target over the limit",
       [&](httplib::Client& c) { return c.Get("/rest/v1/system_configurations?key=eq." + std::string(20000, 'k'), backend.headers()); },
       414},
      {"headers over the limit",
       [&](httplib::Client& c) {
         auto h = backend.headers();
         h.emplace("X-Filler", std::string(70000, 'x'));
         return c.Get("/health", h);
       },
       431},
      {"a folder read from storage",
       [&](httplib::Client& c) {
         std::filesystem::create_directories(backend.dir + "/storage/avatars/hostile-folder/inner");
         return c.Get("/storage/v1/object/public/avatars/hostile-folder", backend.headers());
       },
       404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto client = backend.http();
    const auto res = c.send(client);
    if (c.status == 431 && !res) {
      // Closing the connection is an answer too.
    } else {
      ASSERT_TRUE(res) << "no answer";
      EXPECT_EQ(res->status, c.status) << res->body.substr(0, 300);
    }
    expectHealthy();
  }
}

TEST_F(HostileBackend, SignInLimitHoldsAgainstControlCharactersAndLinksGoOnlyToTheProgram) {
  const std::string email = DevBackend::uniqueEmail("limit");
  ASSERT_EQ(post("/auth/v1/signup", Json{{"email", email}, {"password", "right password"}}.dump())->status, 200);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(post("/auth/v1/token?grant_type=password", Json{{"email", email}, {"password", "wrong"}}.dump())->status, 400);
  }
  struct Case {
    const char* name;
    std::string email;
    int status;
  };
  const std::vector<Case> cases{
      {"the address itself", email, 429},
      {"upper case", toUpperAscii(email), 429},
      {"a NUL appended", email + std::string(1, '\0'), 400},
      {"a NUL and more appended", email + std::string(1, '\0') + "x", 400},
      {"a line feed appended", email + "\n", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(post("/auth/v1/token?grant_type=password", Json{{"email", c.email}, {"password", "right password"}}.dump())->status,
              c.status);
  }
  EXPECT_EQ(post("/auth/v1/signup", Json{{"email", "x\001y@example.test"}, {"password", "secret1"}}.dump())->status, 400);

  // Recovery links carry a redirect only to the program's own address or its link scheme: a
  // loopback port may be any local process's.
  const std::vector<std::pair<std::string, bool>> redirects{
      {"https://attacker.example/steal", false},
      {backend.url + ".attacker.example/", false},
      {"zedevid://auth/recovery", true},
      {"http://127.0.0.1:4567/callback", false},
      {backend.url + "/reset", true},
  };
  testing::PgConnection db(backend.db);
  for (const auto& [redirect, kept] : redirects) {
    SCOPED_TRACE(redirect);
    const std::string who = DevBackend::uniqueEmail("redirect");
    ASSERT_EQ(post("/auth/v1/signup", Json{{"email", who}, {"password", "secret12"}}.dump())->status, 200);
    ASSERT_EQ(post("/auth/v1/recover", Json{{"email", who}, {"redirect_to", redirect}}.dump())->status, 200);
    const auto link = db.value("select link from auth.outbox where email = $1 and kind = 'recovery' order by id desc limit 1", {who});
    ASSERT_TRUE(link);
    const auto at = link->find("redirect_to=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(percentDecode(link->substr(at + 12)) == redirect, kept) << *link;
    // A line break smuggled into the opened link's redirect splits no header: the program's address stands in.
    auto c = backend.http();
    const auto opened = c.Get(link->substr(link->find("/auth/v1/verify")) + "%0d%0aSet-Cookie:%20x=1");
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->status, 303);
    EXPECT_FALSE(opened->has_header("Set-Cookie"));
    const std::string location = opened->get_header_value("Location");
    EXPECT_EQ(location.rfind(backend.url, 0), 0u) << location;
    EXPECT_EQ(location.find_first_of("\r\n"), std::string::npos);
  }
  expectHealthy();
}

TEST_F(HostileBackend, PasswordAndAddressChangesNeedTheCurrentPasswordAndEndTheOtherSessions) {
  const std::string email = DevBackend::uniqueEmail("change");
  const auto up = post("/auth/v1/signup", Json{{"email", email}, {"password", "first password"}}.dump());
  ASSERT_EQ(up->status, 200);
  const Json first = decodeJson(up->body);
  const Json second =
      decodeJson(post("/auth/v1/token?grant_type=password", Json{{"email", email}, {"password", "first password"}}.dump())->body);
  const std::string token = first["access_token"].get<std::string>();
  auto put = [&](const Json& body) {
    auto c = backend.http();
    return c.Put("/auth/v1/user", backend.headers(token), body.dump(), "application/json");
  };
  struct Case {
    const char* name;
    Json body;
    int status;
  };
  const std::vector<Case> cases{
      {"password without the current one", Json{{"password", "second password"}}, 400},
      {"password with a wrong current one", Json{{"password", "second password"}, {"current_password", "nope"}}, 400},
      {"address without the current password", Json{{"email", DevBackend::uniqueEmail("moved")}}, 400},
      {"metadata alone needs no password", Json{{"data", {{"k", 1}}}}, 200},
      {"password with the current one", Json{{"password", "second password"}, {"current_password", "first password"}}, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(put(c.body)->status, c.status);
  }
  // The session that changed it goes on; the other one's refresh token has ended.
  EXPECT_EQ(post("/auth/v1/token?grant_type=refresh_token", Json{{"refresh_token", first["refresh_token"]}}.dump())->status, 200);
  EXPECT_EQ(post("/auth/v1/token?grant_type=refresh_token", Json{{"refresh_token", second["refresh_token"]}}.dump())->status, 400);
}

TEST_F(HostileBackend, ASpentRefreshTokenUsedAgainEndsItsWholeSession) {
  const Json session = backend.signUp("reuse");
  const auto rotated = post("/auth/v1/token?grant_type=refresh_token", Json{{"refresh_token", session["refresh_token"]}}.dump());
  ASSERT_EQ(rotated->status, 200);
  const Json next = decodeJson(rotated->body);
  EXPECT_EQ(post("/auth/v1/token?grant_type=refresh_token", Json{{"refresh_token", session["refresh_token"]}}.dump())->status, 400);
  EXPECT_EQ(post("/auth/v1/token?grant_type=refresh_token", Json{{"refresh_token", next["refresh_token"]}}.dump())->status, 400);
}

TEST_F(HostileBackend, StorageKeepsAQuotaSniffsNothingAndRefusesADeletedAccountsToken) {
  const Json session = backend.signUp("store");
  const std::string id = session["user"]["id"].get<std::string>();
  const std::string token = session["access_token"].get<std::string>();
  std::string png = "\x89PNG\r\n\x1a\n";
  png += std::string(1024 * 1024, 'x');
  auto upload = [&](const std::string& name) {
    auto c = backend.http();
    return c.Post("/storage/v1/object/avatars/" + id + "/" + name, backend.headers(token), png, "image/png")->status;
  };
  ASSERT_EQ(upload("a.png"), 200);
  auto c = backend.http();
  const auto read = c.Get("/storage/v1/object/public/avatars/" + id + "/a.png", backend.headers());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->get_header_value("X-Content-Type-Options"), "nosniff");
  // Twenty files of a megabyte fill the quota; the next one is refused.
  int stored = 1;
  while (stored < 40 && upload("f" + std::to_string(stored) + ".png") == 200) ++stored;
  EXPECT_LT(stored, 40);
  EXPECT_GE(stored, 19);
  // Once the account is gone, its token stores nothing more.
  auto admin = backend.http();
  ASSERT_EQ(admin.Delete("/auth/v1/admin/users/" + id, backend.headers(backend.serviceKey))->status, 200);
  EXPECT_EQ(upload("late.png"), 403);
  expectHealthy();
}

TEST_F(HostileBackend, TheOAuthStandInNeverSignsInToAnAccountItDidNotLink) {
  if (backend.server.empty()) GTEST_SKIP() << "the fixture names no server program";
  const std::string victim = DevBackend::uniqueEmail("victim");
  ASSERT_EQ(post("/auth/v1/signup", Json{{"email", victim}, {"password", "victim password"}}.dump())->status, 200);
  testing::DevServerProcess server(backend.server, backend.db, backend.dir + "/storage", backend.secret(),
                                   {"--oauth-provider-url", "http://127.0.0.1:9/authorize"});
  ASSERT_FALSE(server.url().empty());
  httplib::Client c(server.url());
  auto callback = [&](const std::string& email, const std::string& subject) {
    const auto started = c.Get("/auth/v1/authorize?provider=google&code_challenge=abc&code_challenge_method=s256&redirect_to=" +
                               percentEncode("http://127.0.0.1:5555/cb"));
    EXPECT_EQ(started->status, 303);
    const std::string location = started->get_header_value("Location");
    const auto at = location.find("state=");
    const std::string state = location.substr(at + 6, location.find('&', at) - at - 6);
    const auto back = c.Get("/auth/v1/callback?state=" + state + "&email=" + percentEncode(email) + "&sub=" + subject);
    return back->get_header_value("Location");
  };
  // The victim's address, by a provider's word alone, is refused.
  EXPECT_NE(callback(victim, "google-subject-1").find("error=access_denied"), std::string::npos);
  // A new address gets a new account; the same subject later reaches that account again.
  const std::string fresh = DevBackend::uniqueEmail("fresh");
  EXPECT_NE(callback(fresh, "google-subject-2").find("code="), std::string::npos);
  EXPECT_NE(callback(fresh, "google-subject-2").find("code="), std::string::npos);
  EXPECT_EQ(testing::pgValue(backend.db, "select count(*) from auth.identities where provider_id = 'google-subject-2'"), "1");
}

TEST_F(HostileBackend, OneAddressCannotTakeEveryConnection) {
  if (backend.server.empty()) GTEST_SKIP() << "the fixture names no server program";
  // A server of its own, so that the other suites' connections do not count.
  testing::DevServerProcess server(backend.server, backend.db, backend.dir + "/storage", backend.secret(), {});
  ASSERT_FALSE(server.url().empty());
  const auto port = static_cast<unsigned short>(std::stoi(server.url().substr(server.url().rfind(':') + 1)));
  asio::io_context ioc;
  std::vector<std::unique_ptr<asio::ip::tcp::socket>> idle;
  for (int i = 0; i < 129; ++i) {
    auto s = std::make_unique<asio::ip::tcp::socket>(ioc);
    s->open(asio::ip::tcp::v4());
    s->bind(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.2"), 0));
    s->connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    idle.push_back(std::move(s));
  }
  // The 129th from that address is closed at once; another address is still served.
  timeval tv{10, 0};
  ::setsockopt(idle.back()->native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  char byte = 0;
  EXPECT_LE(::recv(idle.back()->native_handle(), &byte, 1, 0), 0);
  httplib::Client c(server.url());
  const auto res = c.Get("/health");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

}  // namespace
}  // namespace zedevid
