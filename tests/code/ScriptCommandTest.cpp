// The trv2-script command: output and result, both interpreters, arguments,
// the listing, compile and run errors with their exit statuses, and the
// asynchronous results of HTTP and network peers on this machine reaching the
// script through its event loop.
#include "code/ScriptCommandRun.h"
#include "net/LoopbackHttpServer.h"
#include "support/TempFolder.h"

#include "gtest/gtest.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Standard output and standard error together. A command that waits for
// events is bounded: it would be killed with 124.
ScriptCommandResult RunCommand(const std::string& arguments) {
    // The arguments reach the shell unquoted, so it splits them at spaces: a path followed by " 21
    // you" becomes three arguments. The redirection joins error output to the same pipe, so an
    // exact comparison of the output also fails on an unexpected error report.
    return RunShellCommand("timeout 60 " + std::string(TRV2_SCRIPT_PATH) + " " + arguments + " 2>&1");
}

// The bytes carry no terminating zero, so a file written from them holds exactly the script's
// characters.
std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

class ScriptCommandTest : public ::testing::Test {
protected:
    TempFolder folder{"trv2-script"};
};

TEST_F(ScriptCommandTest, PrintsWhatTheScriptPrintsThenItsResult) {
    // One command line supplies both kinds of argument: 21 is usable as a number, giving 42, while
    // "you" is joined to a text. The printed line has to come before the result.
    const std::string path = folder.Write("greet.txt", Text("show_debug_message(\"hi \" + argument1);\n"
                                                             "return argument0 * 2;"));
    for (const char* mode : {"", "--tree "}) {
        const ScriptCommandResult run = RunCommand(std::string(mode) + path + " 21 you");
        EXPECT_EQ(run.status, 0) << mode << run.output;
        EXPECT_EQ(run.output, "hi you\n42\n") << mode;
    }
}

TEST_F(ScriptCommandTest, TheScriptIsNamedAfterItsFileAndCallsItself) {
    // The recursive call finds the script only because the file is called fact.txt, so renaming
    // the file means changing the call in its body too. Here 10 * 9 * ... * 1 is 3628800.
    const std::string path = folder.Write("fact.txt", Text("if (argument0 <= 1) return 1;\n"
                                                            "return argument0 * fact(argument0 - 1);"));
    const ScriptCommandResult run = RunCommand(path + " 10");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "3628800\n");
}

TEST_F(ScriptCommandTest, TimePrintsTheSecondsAfterTheResult) {
    // The loop adds 0 to 999, which is 999 * 1000 / 2 = 499500.
    const std::string path = folder.Write("sum.txt", Text("var s, i; s = 0; for (i = 0; i < 1000; i += 1) s += i; return s;"));
    for (const char* mode : {"--time ", "--time --tree "}) {
        const ScriptCommandResult run = RunCommand(std::string(mode) + path);
        EXPECT_EQ(run.status, 0) << mode << run.output;
        const std::string prefix = "499500\ntime=";
        // This has to end the test on a mismatch, because strtod below starts reading at
        // prefix.size() and a shorter output would put that position outside the string.
        ASSERT_EQ(run.output.compare(0, prefix.size(), prefix), 0) << mode << run.output;
        char* end = nullptr;
        const double seconds = std::strtod(run.output.c_str() + prefix.size(), &end);
        EXPECT_GE(seconds, 0.0) << mode;
        // strtod leaves end on the first character that is not part of the number, so for
        // "time=0.002s" only the unit and the line end remain.
        EXPECT_EQ(std::string(end), "s\n") << mode << run.output;
    }
}

TEST_F(ScriptCommandTest, NoReturnPrintsNoResult) {
    const std::string path = folder.Write("quiet.txt", Text("a = 1;"));
    const ScriptCommandResult run = RunCommand(path);
    EXPECT_EQ(run.status, 0);
    // A script that ends without a return must not print a placeholder or even an empty line.
    EXPECT_EQ(run.output, "");
}

TEST_F(ScriptCommandTest, ListsTheBytecode) {
    const std::string path = folder.Write("five.txt", Text("return 5;"));
    const ScriptCommandResult run = RunCommand("--list " + path);
    EXPECT_EQ(run.status, 0);
    // The whole output is compared, so the column spacing and the blanks after the last two names
    // count, and the script's own result must not follow the listing. Each of the three
    // instructions takes four bytes, hence the offsets 0, 4 and 8.
    EXPECT_EQ(run.output,
              "00000000 : 05000fc0                 push.e    5\n"
              "00000004 : 00005203                 conv.i.v  \n"
              "00000008 : 0000059d                 ret.v     \n");
}

TEST_F(ScriptCommandTest, CompileErrorsNameTheFileAndLineAndFail) {
    // The first line is valid and the second lacks its expression, so the reported line number has
    // to be 2. The separate searches leave the order and the wording around the three parts free.
    const std::string path = folder.Write("broken.txt", Text("a = 1;\nb = ;\n"));
    const ScriptCommandResult run = RunCommand(path);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(path), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("line 2"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Unexpected symbol in expression."), std::string::npos) << run.output;
}

TEST_F(ScriptCommandTest, RunErrorsFail) {
    const std::string path = folder.Write("div.txt", Text("a = 0; return 1 / a;"));
    for (const char* mode : {"", "--tree "}) {
        const ScriptCommandResult run = RunCommand(std::string(mode) + path);
        EXPECT_NE(run.status, 0) << mode;
        // The error has two wordings, and either one is accepted in both modes; the test does not
        // tie a wording to an interpreter.
        const bool named = run.output.find("DoDiv :: Divide by zero") != std::string::npos ||
                           run.output.find("Division by 0.") != std::string::npos;
        EXPECT_TRUE(named) << mode << run.output;
    }
}

TEST_F(ScriptCommandTest, AMissingFileOrNoFileFails) {
    // PathOf only names a file that this test never writes. The second call passes no arguments,
    // so the command line ends after the program name.
    EXPECT_NE(RunCommand(folder.PathOf("none.txt")).status, 0);
    EXPECT_NE(RunCommand("").status, 0);
}

// One built-in of each family beside files, INI, JSON, buffers and digests
// (which the program run beside the game covers): a family left out would
// not compile.
TEST_F(ScriptCommandTest, EveryHeadlessFamilyIsRegistered) {
    // Each part of the result comes from another family: setting a[2] gives a length of 3,
    // unpacking a missing archive gives 0, the date gives year 2020 and day 2 around a dash, the
    // list holds 2 entries, and the ftp address gets -1 instead of a request id.
    const std::string path = folder.Write("families.txt", Text(R"(var a, s, d, l;
a[2] = 1;
d = date_create_datetime(2020, 1, 2, 3, 4, 5);
l = ds_list_create();
ds_list_add(l, 7, 8);
s = string_upper("ab") + " " + string(array_length_1d(a)) + " " + string(zip_unzip("missing.zip", "out")) + " ";
s += string(date_get_year(d)) + "-" + string(date_get_day(d)) + " " + string(ds_list_size(l)) + " ";
return s + network_resolve("localhost") + " " + string(http_get("ftp://example"));
)"));
    for (const char* mode : {"", "--tree "}) {
        const ScriptCommandResult run = RunCommand(std::string(mode) + path);
        EXPECT_EQ(run.status, 0) << mode << run.output;
        EXPECT_EQ(run.output, "AB 3 0 2020-2 2 127.0.0.1 -1\n") << mode;
    }
}

// The first run starts a GET; its result starts a POST from the event; the
// command ends once both have been delivered.
constexpr char kHttpProgram[] = R"(if (async_load < 0) {
    getid = http_get(argument0 + "/hello");
    show_debug_message("get " + string(getid) + " in event " + string(event_number));
    return "started";
}
if (event_number != 62 || ds_map_find_value(async_load, "status") != 0) exit;
var rid;
rid = ds_map_find_value(async_load, "id");
show_debug_message(string(rid) + " " + string(ds_map_find_value(async_load, "http_status")) + " " +
                   ds_map_find_value(async_load, "result"));
if (rid == getid) http_post_string(argument0 + "/form", "a=1&b=2");
)";

// getid is assigned without var, so it outlives the first run and the event run can compare it
// with the finished request's id; argument0 is likewise still there for the second address.
TEST_F(ScriptCommandTest, HttpResultsRunTheScriptAgainUntilNoRequestIsPending) {
    const std::string path = folder.Write("fetch.txt", Text(kHttpProgram));
    for (const char* mode : {"", "--tree "}) {
        // A server for each mode keeps the request logs apart, so the count of two below belongs
        // to one run of the command.
        LoopbackHttpServer server;
        server.On("/hello", LoopbackHttpServer::Response("200 OK", "", "hello there"));
        server.On("/form", LoopbackHttpServer::Response("201 Created", "", "posted"));
        const ScriptCommandResult run = RunCommand(std::string(mode) + path + " " + server.Url(""));
        EXPECT_EQ(run.status, 0) << mode << run.output;
        // Request 0 is the GET started outside any event. Its result matches getid and starts
        // request 1, the POST. The result of request 1 does not match, so no third request follows
        // and the command can end.
        EXPECT_EQ(run.output, "get 0 in event 0\nstarted\n0 200 hello there\n1 201 posted\n") << mode;
        const std::vector<LoopbackHttpServer::Request> requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u) << mode;
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[1].method, "POST");
        EXPECT_EQ(requests[1].body, "a=1&b=2");
    }
}

TEST_F(ScriptCommandTest, ARunTimeErrorInAnEventExitsWithStatusOne) {
    // The first run only starts the request and exits, so reading the unset variable fails in the
    // event run. The status must be exactly 1 here.
    const std::string path = folder.Write("late.txt", Text("if (async_load < 0) { http_get(argument0 + \"/x\"); exit; }\n"
                                                           "if (ds_map_find_value(async_load, \"status\") == 0) return missing + 1;"));
    LoopbackHttpServer server;
    server.On("/x", LoopbackHttpServer::Response("200 OK", "", "x"));
    const ScriptCommandResult run = RunCommand(path + " " + server.Url(""));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("missing"), std::string::npos) << run.output;
}

// A TCP peer on 127.0.0.1: answers the first bytes it receives with "pong:",
// those bytes and a zero byte, then waits for the other side to close. Each
// wait gives up after ten seconds.
class EchoPeer {
public:
    // The zeroed port asks the system for a free one, which getsockname then reads back. Listening
    // starts before the constructor returns, so a client may connect before the thread reaches
    // accept. If bind or listen fails, the port stays 0.
    EchoPeer() {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(m_listener, 1) == 0) {
            socklen_t length = sizeof address;
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
            m_port = ntohs(address.sin_port);
        }
        m_thread = std::thread([this] { Serve(); });
    }
    ~EchoPeer() {
        // The thread still uses the listener, so it has to finish before the descriptor is closed.
        // With three waits of ten seconds in Serve, this takes about thirty seconds at worst.
        if (m_thread.joinable()) m_thread.join();
        close(m_listener);
    }
    // The thread holds this object's address, and the object owns a descriptor, so it must neither
    // be copied nor assigned.
    EchoPeer(const EchoPeer&) = delete;
    EchoPeer& operator=(const EchoPeer&) = delete;

    // The port is written only before the thread starts, so it can be read without joining.
    int Port() const { return m_port; }
    // What arrived, once the peer has finished.
    std::string Received() {
        // The join is what makes m_received readable, as no lock guards it. The joinable test lets
        // this method, SawClose and the destructor run in any order, since joining a thread twice
        // throws.
        if (m_thread.joinable()) m_thread.join();
        return m_received;
    }
    bool SawClose() {
        if (m_thread.joinable()) m_thread.join();
        return m_sawClose;
    }

private:
    static constexpr int kWaitMs = 10000;

    void Serve() {
        pollfd waiting{m_listener, POLLIN, 0};
        // If no client comes, nothing is recorded: the received text stays empty and m_sawClose
        // stays false.
        if (poll(&waiting, 1, kWaitMs) <= 0) return;
        const int connection = accept(m_listener, nullptr, nullptr);
        if (connection < 0) return;
        pollfd reading{connection, POLLIN, 0};
        char chunk[256];
        if (poll(&reading, 1, kWaitMs) > 0) {
            const ssize_t got = recv(connection, chunk, sizeof chunk, 0);
            if (got > 0) {
                m_received.assign(chunk, static_cast<size_t>(got));
                // For "ping" the reply is 5 + 4 + 1 = 10 bytes, the size the script prints. The
                // zero byte ends the text for the script's string read.
                std::string reply = "pong:" + m_received;
                reply.push_back('\0');
                // MSG_NOSIGNAL turns a send to a closed connection into an error return; without
                // it SIGPIPE could end the whole test process.
                send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        }
        // A recv of 0 means the other side closed in order. Further data, an error or a timeout
        // leaves m_sawClose false.
        if (poll(&reading, 1, kWaitMs) > 0) m_sawClose = recv(connection, chunk, sizeof chunk, 0) == 0;
        close(connection);
    }

    int m_listener = -1;
    int m_port = 0;
    std::string m_received;
    bool m_sawClose = false;
    std::thread m_thread;
};

// Buffer types 1 (grow), 11 (string), 13 (text); socket type 0 (TCP); event type 3 (data).
constexpr char kSocketProgram[] = R"(if (async_load < 0) {
    sock = network_create_socket(0);
    show_debug_message("connect " + string(network_connect_raw(sock, "127.0.0.1", argument0)));
    var b;
    b = buffer_create(16, 1, 1);
    buffer_write(b, 13, "ping");
    show_debug_message("sent " + string(network_send_raw(sock, b, buffer_tell(b))));
    buffer_delete(b);
    exit;
}
if (event_number == 68 && ds_map_find_value(async_load, "type") == 3) {
    show_debug_message("data " + string(ds_map_find_value(async_load, "size")) + " " +
                       buffer_read(ds_map_find_value(async_load, "buffer"), 11) + " from " +
                       ds_map_find_value(async_load, "ip"));
    network_destroy(sock);
}
)";

// Like getid above, sock is set without var, so the event run can destroy the socket that the
// first run created.
TEST_F(ScriptCommandTest, SocketDataRunsTheScriptAgainUntilTheSocketIsDestroyed) {
    const std::string path = folder.Write("ping.txt", Text(kSocketProgram));
    for (const char* mode : {"", "--tree "}) {
        EchoPeer peer;
        const ScriptCommandResult run = RunCommand(std::string(mode) + path + " " + std::to_string(peer.Port()));
        EXPECT_EQ(run.status, 0) << mode << run.output;
        // The text write adds no zero byte, so buffer_tell gives 4 and the peer sees just "ping".
        EXPECT_EQ(run.output, "connect 0\nsent 4\ndata 10 pong:ping from 127.0.0.1\n") << mode;
        EXPECT_EQ(peer.Received(), "ping") << mode;
        // Destroying the socket in the data event is what the peer sees as the close.
        EXPECT_TRUE(peer.SawClose()) << mode;
    }
}

}  // namespace
