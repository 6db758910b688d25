// The network built-ins apart from traffic: registration, argument checks,
// slot checks, the configuration, the slot table's limit and failed starts.
#include "NetworkTestSupport.h"

using namespace nettest;

namespace {

using NetworkFunctionsTest = NetworkFixture;

TEST_F(NetworkFunctionsTest, EveryBuiltInIsRegisteredWithItsArgumentCount) {
    // Each row pairs a built-in's registered name with the argument count the lookup must report;
    // a built-in whose signature changes has to be changed here too.
    const std::pair<const char*, int32_t> rows[] = {
        {"network_create_socket", 1}, {"network_create_server", 3}, {"network_create_server_raw", 3},
        {"network_connect", 3},       {"network_connect_raw", 3},   {"network_send_packet", 3},
        {"network_send_raw", 3},      {"network_send_broadcast", 4}, {"network_send_udp", 5},
        {"network_send_udp_raw", 5},  {"network_resolve", 1},       {"network_receive_packet", 3},
        {"network_destroy", 1},       {"network_set_timeout", 3},   {"network_set_config", 2},
    };
    for (const auto& [name, count] : rows) {
        int32_t id = -1;
        // A failed lookup ends the test, because id would still be -1 and its argument count would
        // mean nothing.
        ASSERT_TRUE(Code_Function_Lookup(name, &id)) << name;
        EXPECT_EQ(Code_Function_ArgCount(id), count) << name;
    }
}

TEST_F(NetworkFunctionsTest, WrongArgumentsAreReportedAndLeaveTheDefault) {
    const struct {
        const char* name;
        std::vector<CallArg> args;
        // The real number the call must give. A result of another kind is compared as -999, which
        // no row expects, so it fails the row.
        double result;
        const char* message;
    } cases[] = {
        {"network_create_socket", {}, -1, "Illegal argument count"},
        {"network_create_socket", {"tcp"}, -1, "Illegal argument type"},
        {"network_connect", {0, 12, 80}, 0, "Illegal argument type"},
        {"network_send_udp", {0, "127.0.0.1", "80", 0, 1}, -1, "Illegal argument type"},
        {"network_set_config", {0}, 0, "Illegal argument count"},
        {"network_set_config", {7, 1}, -1, "network_set_config : unknown parameter"},
        {"network_create_server", {0, 0, 0}, -1, "Illegal number of clients for server"},
        {"network_create_server_raw", {0, 0, 119}, -1, "Illegal number of clients for server"},
        {"network_send_broadcast", {0, 4000, 99, 1}, 0, "Illegal Buffer ID"},
        {"network_receive_packet", {0, 99, 1}, 0, "Illegal Buffer ID"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Code_Error_ResetState();
        // The search for the message starts at this offset. Several rows expect the same text, and
        // without the offset a message from an earlier row could satisfy a later one.
        const size_t before = ErrorText().size();
        CTaggedValue result = TaggedValue_Undefined();
        CallBuiltinByName(test.name, std::span<const CallArg>(test.args), result);
        EXPECT_EQ(result.Kind() == KIND_REAL ? result.real : -999, test.result);
        TaggedValue_Release(&result);
        EXPECT_NE(ErrorText().find(test.message, before), std::string::npos);
    }
    // Checked once after all rows: none of the rejected calls, the server creations included, may
    // leave a slot taken.
    for (int32_t slot = 0; slot < kNetworkSlotCount; ++slot) EXPECT_FALSE(Network_Slot(slot)->used);
}

TEST_F(NetworkFunctionsTest, IdsOutsideTheTableOrNamingNoSocketGiveTheCheckedResults) {
    const double server = Call("network_create_server", {0, 0, 2});
    ASSERT_EQ(server, 0);
    const int32_t buffer = BufferOf("abc");
    // Only slot 0 is taken, so 5 names a slot without a socket. 1e12 does not fit an int32_t, so
    // the id has to be range-checked while it is still a double.
    for (double id : {-1.0, 64.0, 5.0, 1e12}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Call("network_connect", {id, "127.0.0.1", 1}), -1);
        EXPECT_EQ(Call("network_connect_raw", {id, "127.0.0.1", 1}), -1);
        EXPECT_EQ(Call("network_send_packet", {id, buffer, 3}), -1);
        EXPECT_EQ(Call("network_send_raw", {id, buffer, 3}), -1);
        EXPECT_EQ(Call("network_send_udp", {id, "127.0.0.1", 1, buffer, 3}), -1);
        // For a bad id the broadcast and the timeout call give 0, where the other calls in this
        // loop give -1.
        EXPECT_EQ(Call("network_send_broadcast", {id, 1, buffer, 3}), 0);
        EXPECT_EQ(Call("network_set_timeout", {id, 10, 10}), 0);
        EXPECT_EQ(Call("network_destroy", {id}), -1);
    }
    // A server's slot holds no socket to connect.
    EXPECT_EQ(Call("network_connect", {server, "127.0.0.1", 1}), -1);
    EXPECT_EQ(Call("network_connect_raw", {server, "127.0.0.1", 1}), -1);
    // The server is untouched by the failed calls, and a bad id shows up only in the result, not
    // as a reported error.
    EXPECT_TRUE(Network_Slot(0)->used);
    EXPECT_TRUE(ErrorText().empty());
}

TEST_F(NetworkFunctionsTest, TheConfigurationAndTimeoutsAreKept) {
    EXPECT_EQ(Call("network_set_config", {0, 750}), 0);
    EXPECT_EQ(Network_Config().connectTimeoutMs, 750);
    // 0.6 switches the setting on and 0.5 switches it off. Truncation would give 0 for both and
    // rounding halves up would give 1 for both, so either would fail here.
    EXPECT_EQ(Call("network_set_config", {1, 0.6}), 0);
    EXPECT_TRUE(Network_Config().nonBlockingConnect);
    EXPECT_EQ(Call("network_set_config", {1, 0.5}), 0);
    EXPECT_FALSE(Network_Config().nonBlockingConnect);
    const double udp = Call("network_create_socket", {1});
    EXPECT_EQ(Call("network_set_timeout", {udp, 40, 60}), 0);
    EXPECT_EQ(SlotSocket(0)->readTimeoutMs, 40);
    EXPECT_EQ(SlotSocket(0)->writeTimeoutMs, 60);
}

TEST_F(NetworkFunctionsTest, SocketTypesOutsideTheKnownOnesMakeNothing) {
    // Type 2 has an answer of its own, 0 with a console message, while the unknown type 7 gives
    // -1. As a server type, 2 gives -1 as well.
    EXPECT_EQ(Call("network_create_socket", {2}), 0);
    EXPECT_NE(ConsoleText().find("Error: Bluetooth not yet implemented\n"), std::string::npos);
    EXPECT_EQ(Call("network_create_socket", {7}), -1);
    EXPECT_EQ(Call("network_create_server", {2, 0, 4}), -1);
    EXPECT_FALSE(Network_Slot(1)->used);
}

TEST_F(NetworkFunctionsTest, WhenEverySlotIsTakenCreationGivesMinusOne) {
    // Slots are handed out from the lowest upwards, so each result equals the loop counter.
    // Sockets and servers draw on the same table, which is why both creations below fail.
    for (int32_t slot = 0; slot < kNetworkSlotCount; ++slot) ASSERT_EQ(Call("network_create_socket", {0}), slot);
    EXPECT_EQ(Call("network_create_socket", {0}), -1);
    EXPECT_EQ(Call("network_create_server", {0, 0, 4}), -1);
}

TEST_F(NetworkFunctionsTest, AServerThatCannotBindLeavesNoSlotBehind) {
    const double first = Call("network_create_server", {0, 0, 4});
    ASSERT_EQ(first, 0);
    // The first server asked for port 0 and got a port chosen by the system; asking for that same
    // port must fail because it is in use.
    EXPECT_EQ(Call("network_create_server", {0, ServerPort(0), 4}), -1);
    EXPECT_NE(ConsoleText().find("cannot bind port"), std::string::npos);
    EXPECT_FALSE(Network_Slot(1)->used);
    // Getting slot 1 shows that the failed server gave back whatever it had claimed.
    EXPECT_EQ(Call("network_create_socket", {0}), 1);
}

TEST_F(NetworkFunctionsTest, ASendNeverReadsBeyondTheBuffer) {
    const double server = Call("network_create_server_raw", {0, 0, 4});
    const double client = Call("network_create_socket", {0});
    ASSERT_EQ(Call("network_connect_raw", {client, "127.0.0.1", ServerPort(static_cast<int32_t>(server))}), 0);
    // The buffer holds 3 bytes, so the requested 1000 is cut to 3 and the result is 12 header
    // bytes + 3 = 15. The negative size in the next call sends nothing and gives 0.
    EXPECT_EQ(Call("network_send_packet", {client, BufferOf("abc"), 1000}), 15);
    EXPECT_EQ(Call("network_send_raw", {client, BufferOf("abc"), -5}), 0);
    ASSERT_TRUE(FramesUntil([] { return !EventsOfType(3).empty(); }));
    // The header is removed on a raw connection too: the server's event holds only the 3 payload
    // bytes.
    EXPECT_EQ(EventsOfType(3)[0].payload, "abc");
}

}  // namespace
