// Sockets and servers of one process talking over loopback: the handshake, the
// client limit, a wrong greeting, packets split over frames and packets that
// arrive together, raw servers, disconnects, UDP, non-blocking connects,
// connect failures, oversized headers and destroyed slots.
#include "NetworkTestSupport.h"

using namespace nettest;

namespace {

// These are the type numbers that network_create_socket, network_create_server and qlServer::Start
// take as their first argument.
constexpr int32_t kTcp = 0;
constexpr int32_t kUdp = 1;

// Both ends live in one process, so nothing moves on the server's side unless something runs its
// frames: the test, a callback given to Peer, or a framed connect while it waits. The tests tell
// events apart by type: 1 is a connect, 2 a disconnect, 3 data and 4 the outcome of a non-blocking
// connect.
class NetworkLoopbackTest : public NetworkFixture {
protected:
    // A framed (or raw) TCP server on 127.0.0.1; its slot.
    int32_t StartServer(int32_t limit, bool raw = false) {
        // Port 0 lets the system pick a free port, which ServerPort reads back from the slot, so
        // tests do not compete for a fixed number. A failed start is recorded, but the negative
        // slot is still returned.
        const double slot = Call(raw ? "network_create_server_raw" : "network_create_server", {kTcp, 0, limit});
        EXPECT_GE(slot, 0);
        return static_cast<int32_t>(slot);
    }

    // A client socket connected through the handshake; its slot.
    int32_t ConnectClient(int32_t server) {
        const int32_t client = static_cast<int32_t>(Call("network_create_socket", {kTcp}));
        // The server needs frames to answer the greeting, and no other thread runs them, so this
        // call returns 0 only because the server is served while it waits. The server's connect
        // event has therefore been raised by the time it returns.
        EXPECT_EQ(Call("network_connect", {client, "127.0.0.1", ServerPort(server)}), 0);
        return client;
    }

    // A plain peer through the handshake; the slot the server gave it.
    int32_t HandshakenPeer(Peer& peer, int32_t server) {
        EXPECT_TRUE(peer.Connect(ServerPort(server)));
        // The peer is no slot of the network table. The callback runs the server's frames between
        // the peer's own steps; without it both sides would wait for each other.
        EXPECT_TRUE(peer.Handshake([] { Network_Process(); }));
        const std::vector<NetEvent> connects = EventsOfType(1);
        // The newest connect event belongs to this peer, and its "socket" entry is the accepted
        // slot. With no event the result is -1, which callers should check before they use it as a
        // slot.
        return connects.empty() ? -1 : static_cast<int32_t>(connects.back().Real("socket"));
    }
};

TEST_F(NetworkLoopbackTest, AClientAndAServerOfOneProcessConnectThroughTheHandshake) {
    const int32_t server = StartServer(4);
    const int32_t client = ConnectClient(server);
    // No frames are run before this check, since the event was raised inside network_connect.
    const std::vector<NetEvent> connects = EventsOfType(1);
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].Real("id"), server);
    const int32_t accepted = static_cast<int32_t>(connects[0].Real("socket"));
    EXPECT_NE(accepted, server);
    EXPECT_NE(accepted, client);
    // The port in a connect event is the server's own listening port, not the port the client was
    // given by the system.
    EXPECT_EQ(connects[0].Real("port"), ServerPort(server));
    EXPECT_EQ(connects[0].Text("ip"), "127.0.0.1");
    EXPECT_TRUE(Network_Slot(accepted)->serverClient);
    EXPECT_NE(ConsoleText().find("Socket Connected.\n"), std::string::npos);
    EXPECT_NE(ConsoleText().find("Client(" + std::to_string(accepted) + ") Connected: 127.0.0.1\n"), std::string::npos);

    // Packets both ways, each delivered without its header.
    EXPECT_EQ(Call("network_send_packet", {client, BufferOf("hello"), 5}), 17);
    // The 17 bytes sent are a 12-byte header and 5 of payload. Delivery takes an unknown number of
    // frames, so the test runs them until the event shows up.
    ASSERT_TRUE(FramesUntil([] { return !EventsOfType(3).empty(); }));
    NetEvent toServer = EventsOfType(3)[0];
    EXPECT_EQ(toServer.Real("id"), accepted);
    EXPECT_EQ(toServer.payload, "hello");
    EXPECT_EQ(toServer.Real("size"), 5);
    EXPECT_EQ(toServer.Text("ip"), "127.0.0.1");
    // The accepted slot sends like any other socket: 12 + 4 = 16 bytes, and the event at the other
    // end carries the client's own slot as its id.
    EXPECT_EQ(Call("network_send_packet", {accepted, BufferOf("back"), 4}), 16);
    ASSERT_TRUE(FramesUntil([] { return EventsOfType(3).size() == 2; }));
    EXPECT_EQ(EventsOfType(3)[1].Real("id"), client);
    EXPECT_EQ(EventsOfType(3)[1].payload, "back");
}

TEST_F(NetworkLoopbackTest, EveryEventUsesOneMapAndADataBufferLivesOnlyDuringItsEvent) {
    const int32_t server = StartServer(4);
    const int32_t client = ConnectClient(server);
    Call("network_send_packet", {client, BufferOf("x"), 1});
    ASSERT_TRUE(FramesUntil([] { return !EventsOfType(3).empty(); }));
    // The two events are the connect from ConnectClient and the data event. Both report the same
    // map id, and the map still exists after them.
    ASSERT_EQ(g_Events.size(), 2u);
    EXPECT_EQ(g_Events[0].mapId, g_Events[1].mapId);
    EXPECT_EQ(Network_EventMap(), g_Events[0].mapId);
    EXPECT_TRUE(DsMap_Exists(Network_EventMap()));
    // The map holds only the last event's keys.
    EXPECT_FALSE(g_Events[1].Has("socket"));
    // The id recorded during the event no longer leads to a buffer, so game code that needs the
    // bytes later has to copy them while the event runs. The tests use the payload recorded in
    // NetEvent for the same reason.
    EXPECT_EQ(Buffer_Get(static_cast<int32_t>(g_Events[1].Real("buffer"))), nullptr);
}

TEST_F(NetworkLoopbackTest, AClientOverTheLimitIsRefusedWithNoSlotAndNoEvent) {
    const int32_t server = StartServer(1);
    ConnectClient(server);
    ASSERT_EQ(EventsOfType(1).size(), 1u);
    const int32_t second = static_cast<int32_t>(Call("network_create_socket", {kTcp}));
    // The server is full, so the second client does not get the greeting it waits for, and its
    // connect fails although the TCP connection itself was accepted.
    EXPECT_EQ(Call("network_connect", {second, "127.0.0.1", ServerPort(server)}), -1);
    EXPECT_NE(ConsoleText().find("Client Refused: 127.0.0.1\n"), std::string::npos);
    EXPECT_EQ(EventsOfType(1).size(), 1u);
    EXPECT_EQ(Network_Slot(server)->server->ClientCount(), 1);
    // Only the server, two client sockets and the one accepted client hold slots.
    int32_t used = 0;
    for (int32_t slot = 0; slot < kNetworkSlotCount; ++slot) used += Network_Slot(slot)->used ? 1 : 0;
    EXPECT_EQ(used, 4);

    // A raw client reads the refusal text itself.
    const int32_t raw = static_cast<int32_t>(Call("network_create_socket", {kTcp}));
    // A raw connect checks no greeting, so it returns 0 even at a full server. The refusal then
    // reaches game code as ordinary data.
    EXPECT_EQ(Call("network_connect_raw", {raw, "127.0.0.1", ServerPort(server)}), 0);
    // Only data that arrived on the raw socket's own slot ends the wait.
    ASSERT_TRUE(FramesUntil([&] {
        for (const NetEvent& event : EventsOfType(3)) {
            if (event.Real("id") == raw) return true;
        }
        return false;
    }));
    EXPECT_EQ(EventsOfType(3).back().payload, "FW:BYE");
}

TEST_F(NetworkLoopbackTest, AWrongGreetingFailsTheLoginAndRaisesNoEvent) {
    const int32_t server = StartServer(4);
    Peer peer;
    ASSERT_TRUE(peer.Connect(ServerPort(server)));
    // Reading the greeting also runs the frames in which the server accepts the peer, so the next
    // check can count on the client being there.
    EXPECT_EQ(peer.Read(netwire::kServerGreetingSize, [] { Network_Process(); }),
              std::string(netwire::kServerGreeting, netwire::kServerGreetingSize));
    // A connection counts as a client before it has logged in, so an unfinished handshake takes up
    // room under the limit until it fails.
    ASSERT_EQ(Network_Slot(server)->server->ClientCount(), 1);
    // The first word is correct and the second is not, so a server that compared only the first
    // would wrongly let this peer in.
    peer.Send(Words({netwire::kClientGreetingWord0, 0x12345678u, 16, 1}));
    EXPECT_TRUE(peer.SeesClose([] { Network_Process(); }));
    EXPECT_NE(ConsoleText().find("ERROR: login failed\n"), std::string::npos);
    // The connect event waits for a valid greeting, so a failed login raises neither a connect nor
    // a disconnect that would have no connect before it.
    EXPECT_TRUE(g_Events.empty());
    EXPECT_EQ(Network_Slot(server)->server->ClientCount(), 0);
    for (int32_t slot = 0; slot < kNetworkSlotCount; ++slot) {
        if (slot != server) {
            EXPECT_FALSE(Network_Slot(slot)->used) << slot;
        }
    }
}

TEST_F(NetworkLoopbackTest, AServerThatDoesNotGreetMakesTheConnectFail) {
    // A raw server's game code answers a new client with text of its own.
    const int32_t server = StartServer(4, true);
    // A raw server raises its connect event on accept, so this handler's 16 bytes are the first
    // thing the client reads, in the place where it expects the greeting.
    g_OnEvent = [](const NetEvent& event) {
        if (event.Real("type") == 1) {
            Call("network_send_raw", {event.Real("socket"), BufferOf("not the greeting"), 16});
        }
    };
    const int32_t client = static_cast<int32_t>(Call("network_create_socket", {kTcp}));
    EXPECT_EQ(Call("network_connect", {client, "127.0.0.1", ServerPort(server)}), -1);
    // The failed connect closes the connection but keeps the slot: the socket can still be looked
    // up, and its negative handle marks it as not open.
    EXPECT_LT(SlotSocket(client)->handle, 0);
}

TEST_F(NetworkLoopbackTest, APacketWrittenInThreePiecesIsOneEventInTheThirdFrame) {
    const int32_t server = StartServer(4);
    Peer peer;
    const int32_t accepted = HandshakenPeer(peer, server);
    ASSERT_GE(accepted, 0);
    const std::string packet = Framed("0123456789");
    // The packet is 12 + 10 = 22 bytes. The first piece holds the header and 2 payload bytes, the
    // second 3 more and the last the remaining 5, so the payload is complete only in the third
    // frame.
    const std::string pieces[] = {packet.substr(0, 14), packet.substr(14, 3), packet.substr(17)};
    int32_t arrived = 0;
    for (int32_t frame = 0; frame < 3; ++frame) {
        peer.Send(pieces[frame]);
        arrived = static_cast<int32_t>(pieces[frame].size());
        // The bytes must have arrived before the frame runs, or the count of frames would prove
        // nothing. Each frame reads what is there, so the wait is for this piece's size and not
        // the running total.
        ASSERT_TRUE(Waiting(SlotSocket(accepted), arrived));
        Network_Process();
        EXPECT_EQ(EventsOfType(3).size(), frame == 2 ? 1u : 0u) << "frame " << frame;
    }
    ASSERT_EQ(EventsOfType(3).size(), 1u);
    EXPECT_EQ(EventsOfType(3)[0].payload, "0123456789");
    EXPECT_EQ(EventsOfType(3)[0].Real("size"), 10);
}

TEST_F(NetworkLoopbackTest, TwoPacketsInOneWriteAreTwoEventsInOneFrame) {
    const int32_t server = StartServer(4);
    Peer peer;
    const int32_t accepted = HandshakenPeer(peer, server);
    // An empty packet is just its header, so the write is 17 + 12 = 29 bytes.
    const std::string both = Framed("first") + Framed("");
    peer.Send(both);
    ASSERT_TRUE(Waiting(SlotSocket(accepted), static_cast<int32_t>(both.size())));
    // A single frame has to deliver both packets; a reader that stopped after the first would
    // leave the second for a later frame. The packet of size 0 still gets its event.
    Network_Process();
    const std::vector<NetEvent> data = EventsOfType(3);
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].payload, "first");
    EXPECT_EQ(data[1].payload, "");
    EXPECT_EQ(data[1].Real("size"), 0);
}

TEST_F(NetworkLoopbackTest, ARawServerRaisesItsConnectOnAcceptAndOneDataEventPerBurst) {
    const int32_t server = StartServer(4, true);
    Peer peer;
    ASSERT_TRUE(peer.Connect(ServerPort(server)));
    ASSERT_TRUE(FramesUntil([] { return !EventsOfType(1).empty(); }));
    const int32_t accepted = static_cast<int32_t>(EventsOfType(1)[0].Real("socket"));
    // With no handshake to wait for, the accepted socket is connected from the start.
    EXPECT_EQ(SlotSocket(accepted)->state, kSocketConnected);
    peer.Send("ab");
    peer.Send("cd");
    // Waiting for all 4 bytes puts both writes into one read. If the frame ran early, "ab" and
    // "cd" could come as two events, since raw data has no boundaries of its own.
    ASSERT_TRUE(Waiting(SlotSocket(accepted), 4));
    Network_Process();
    ASSERT_EQ(EventsOfType(3).size(), 1u);
    EXPECT_EQ(EventsOfType(3)[0].payload, "abcd");
    peer.Send("e");
    ASSERT_TRUE(Waiting(SlotSocket(accepted), 1));
    Network_Process();
    ASSERT_EQ(EventsOfType(3).size(), 2u);
    EXPECT_EQ(EventsOfType(3)[1].payload, "e");
}

TEST_F(NetworkLoopbackTest, ADisconnectAfterTheHandshakeIsExactlyOneEvent) {
    const int32_t server = StartServer(4);
    Peer peer;
    const int32_t accepted = HandshakenPeer(peer, server);
    ASSERT_GE(accepted, 0);
    peer.Close();
    ASSERT_TRUE(FramesUntil([] { return !EventsOfType(2).empty(); }));
    // The extra frames would expose a closed connection that is reported again.
    for (int32_t frame = 0; frame < 5; ++frame) Network_Process();
    const std::vector<NetEvent> gone = EventsOfType(2);
    ASSERT_EQ(gone.size(), 1u);
    // In a disconnect, as in a connect, "id" is the server and "socket" the client. In a data
    // event "id" is the slot that received the data.
    EXPECT_EQ(gone[0].Real("id"), server);
    EXPECT_EQ(gone[0].Real("socket"), accepted);
    EXPECT_EQ(gone[0].Real("port"), ServerPort(server));
    EXPECT_EQ(gone[0].Text("ip"), "127.0.0.1");
    EXPECT_FALSE(Network_Slot(accepted)->used);
    EXPECT_EQ(Network_Slot(server)->server->ClientCount(), 0);
    EXPECT_NE(ConsoleText().find("Client(" + std::to_string(accepted) + ") Disconnected: 127.0.0.1\n"),
              std::string::npos);
}

TEST_F(NetworkLoopbackTest, AClientThatLeavesBeforeTheHandshakeRaisesNothing) {
    const int32_t server = StartServer(4);
    Peer peer;
    ASSERT_TRUE(peer.Connect(ServerPort(server)));
    // The peer may only leave once it has been accepted; otherwise the count could be 0 because
    // the server had not noticed it yet, and the second wait would pass at once.
    ASSERT_TRUE(FramesUntil([&] { return Network_Slot(server)->server->ClientCount() == 1; }));
    peer.Close();
    ASSERT_TRUE(FramesUntil([&] { return Network_Slot(server)->server->ClientCount() == 0; }));
    // No connect was announced for this client, so its departure stays silent and game code sees
    // connects and disconnects in pairs.
    EXPECT_TRUE(g_Events.empty());
}

TEST_F(NetworkLoopbackTest, UdpDatagramsArriveFramedWithoutTheirHeaderAndRawWhole) {
    const int32_t server = static_cast<int32_t>(Call("network_create_server", {kUdp, 0, 4}));
    ASSERT_GE(server, 0);
    const int32_t client = static_cast<int32_t>(Call("network_create_socket", {kUdp}));
    // The result counts the header: 12 + 6 = 18. The raw send below adds none and gives 4, and one
    // server takes both kinds.
    EXPECT_EQ(Call("network_send_udp", {client, "127.0.0.1", ServerPort(server), BufferOf("framed"), 6}), 18);
    // The first datagram must arrive before the second is sent, so that the order of the events
    // below is certain.
    ASSERT_TRUE(FramesUntil([] { return EventsOfType(3).size() == 1; }));
    EXPECT_EQ(Call("network_send_udp_raw", {client, "localhost", ServerPort(server), BufferOf("raw!"), 4}), 4);
    ASSERT_TRUE(FramesUntil([] { return EventsOfType(3).size() == 2; }));
    const std::vector<NetEvent> data = EventsOfType(3);
    EXPECT_EQ(data[0].Real("id"), server);
    EXPECT_EQ(data[0].payload, "framed");
    EXPECT_EQ(data[1].payload, "raw!");
    EXPECT_EQ(data[1].Text("ip"), "127.0.0.1");
    // The client never chose a port. The system gave it one, and the event is where the server's
    // game code learns where to send an answer.
    const int32_t clientPort = static_cast<int32_t>(data[1].Real("port"));
    EXPECT_GT(clientPort, 0);

    // The server answers the last sender; the client's socket reads it in the pump.
    EXPECT_EQ(Call("network_send_udp", {server, "127.0.0.1", clientPort, BufferOf("pong"), 4}), 16);
    ASSERT_TRUE(FramesUntil([] { return EventsOfType(3).size() == 3; }));
    // UDP has no accepted sockets, so the answer is reported under the slot that sent the first
    // datagram.
    EXPECT_EQ(EventsOfType(3)[2].Real("id"), client);
    EXPECT_EQ(EventsOfType(3)[2].payload, "pong");
    EXPECT_EQ(EventsOfType(3)[2].Real("port"), ServerPort(server));
}

TEST_F(NetworkLoopbackTest, ADatagramWhoseHeaderClaimsMoreThanItHoldsGivesOnlyWhatItHolds) {
    const int32_t server = static_cast<int32_t>(Call("network_create_server", {kUdp, 0, 4}));
    const int32_t client = static_cast<int32_t>(Call("network_create_socket", {kUdp}));
    // The third word claims 100 payload bytes, but only the 4 bytes of "four" follow the 12-byte
    // header. A datagram has no later part to wait for, so the size has to be the smaller of the
    // two, 4.
    const std::string lying = Words({netwire::kFramedMagic, 12, 100}) + "four";
    EXPECT_EQ(Call("network_send_udp_raw", {client, "127.0.0.1", ServerPort(server), BufferOf(lying), 16}), 16);
    ASSERT_TRUE(FramesUntil([] { return !EventsOfType(3).empty(); }));
    EXPECT_EQ(EventsOfType(3)[0].Real("size"), 4);
    EXPECT_EQ(EventsOfType(3)[0].payload, "four");
}

TEST_F(NetworkLoopbackTest, ANonBlockingConnectReturnsAtOnceAndReportsInALaterFrame) {
    const int32_t server = StartServer(4, true);
    EXPECT_EQ(Call("network_set_config", {1, 1}), 0);
    const int32_t client = static_cast<int32_t>(Call("network_create_socket", {kTcp}));
    // Here 0 means only that the attempt has started. The outcome comes as an event of type 4, and
    // even a connection that is ready at once is not reported inside the call.
    EXPECT_EQ(Call("network_connect_raw", {client, "127.0.0.1", ServerPort(server)}), 0);
    EXPECT_TRUE(SlotSocket(client)->connectPending);
    EXPECT_TRUE(EventsOfType(4).empty());
    ASSERT_TRUE(FramesUntil([] { return !EventsOfType(4).empty(); }));
    EXPECT_EQ(EventsOfType(4)[0].Real("socket"), client);
    EXPECT_EQ(EventsOfType(4)[0].Real("succeeded"), 1);
    EXPECT_FALSE(SlotSocket(client)->connectPending);

    // A framed connect still shakes hands before it returns; its result event follows.
    const int32_t framed = StartServer(4);
    const int32_t second = static_cast<int32_t>(Call("network_create_socket", {kTcp}));
    EXPECT_EQ(Call("network_connect", {second, "127.0.0.1", ServerPort(framed)}), 0);
    // The socket is usable as soon as the framed connect returns, before its event. Game code
    // still gets one type 4 event per connect, whichever form it used.
    EXPECT_EQ(SlotSocket(second)->state, kSocketConnected);
    ASSERT_TRUE(FramesUntil([] { return EventsOfType(4).size() == 2; }));
    EXPECT_EQ(EventsOfType(4)[1].Real("socket"), second);
    EXPECT_EQ(EventsOfType(4)[1].Real("succeeded"), 1);
}

TEST_F(NetworkLoopbackTest, ANonBlockingConnectToAClosedPortReportsFailureOnce) {
    // A port nobody listens on: bound, then given up.
    const int32_t port = [] {
        qlServer spare(true);
        EXPECT_EQ(spare.Start(kTcp, 0, 1, false, "127.0.0.1"), 0);
        // The port is read while the server still exists; it is released when spare goes out of
        // scope at the end of the lambda.
        return spare.Port();
    }();
    Call("network_set_config", {1, 1});
    const int32_t client = static_cast<int32_t>(Call("network_create_socket", {kTcp}));
    const double started = Call("network_connect_raw", {client, "127.0.0.1", port});
    // Both outcomes are right, because on loopback the refusal can arrive while connect is still
    // running. With 0 the failure must come as one event; with -1 the caller already knows.
    if (started == 0) {
        ASSERT_TRUE(FramesUntil([] { return !EventsOfType(4).empty(); }));
        // Further frames must not report the same failure a second time.
        for (int32_t frame = 0; frame < 5; ++frame) Network_Process();
        ASSERT_EQ(EventsOfType(4).size(), 1u);
        EXPECT_EQ(EventsOfType(4)[0].Real("succeeded"), 0);
    } else {
        EXPECT_EQ(started, -1);  // refused before connect returned
    }
    EXPECT_LT(SlotSocket(client)->handle, 0);
}

TEST_F(NetworkLoopbackTest, AConnectToAClosedPortFailsWithinTheConfiguredTimeout) {
    const int32_t port = [] {
        qlServer spare(true);
        EXPECT_EQ(spare.Start(kTcp, 0, 1, false, "127.0.0.1"), 0);
        return spare.Port();
    }();
    EXPECT_EQ(Call("network_set_config", {0, 300}), 0);
    const int32_t client = static_cast<int32_t>(Call("network_create_socket", {kTcp}));
    const uint64_t start = NowMs();
    // A closed port refuses the connection, so the call need not use up its 300 ms. The limit of
    // 1500 ms below leaves room for a slow machine.
    EXPECT_EQ(Call("network_connect", {client, "127.0.0.1", port}), -1);
    EXPECT_LT(NowMs() - start, 1500u);
    EXPECT_LT(SlotSocket(client)->handle, 0);
}

TEST_F(NetworkLoopbackTest, AConnectThatIsNeverAnsweredGivesUpAfterTheConfiguredTimeout) {
    // A listener whose accept queue is full drops further connection requests.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Even with a backlog of 0, Linux lets a connection into the queue. The fillers take that
    // room, and since nothing here calls accept, it stays taken.
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int32_t port = ntohs(address.sin_port);
    // The peers are kept to the end of the test, because a closed filler would no longer hold its
    // place reliably.
    std::vector<std::unique_ptr<Peer>> fillers;
    for (int32_t i = 0; i < 2; ++i) {
        fillers.push_back(std::make_unique<Peer>());
        // The result is not checked, since a filler may itself be left without an answer once the
        // queue is full.
        fillers.back()->Connect(port, false);
        // The pause gives each filler time to reach the queue before the next connect is tried.
        usleep(20000);
    }
    Call("network_set_config", {0, 300});
    const int32_t client = static_cast<int32_t>(Call("network_create_socket", {kTcp}));
    const uint64_t start = NowMs();
    EXPECT_EQ(Call("network_connect_raw", {client, "127.0.0.1", port}), -1);
    const uint64_t waited = NowMs() - start;
    // The lower bound shows that the call really waited and was not refused at once; it lies 50 ms
    // under the configured 300 to allow for coarse clocks.
    EXPECT_GE(waited, 250u);
    EXPECT_LT(waited, 1500u);
    EXPECT_NE(ConsoleText().find("Socket timeout connecting\n"), std::string::npos);
    EXPECT_LT(SlotSocket(client)->handle, 0);
    close(listener);
}

TEST_F(NetworkLoopbackTest, AHeaderDeclaringFourGigabytesClosesTheConnection) {
    const int32_t server = StartServer(4);
    Peer peer;
    const int32_t accepted = HandshakenPeer(peer, server);
    ASSERT_GE(accepted, 0);
    // The declared size is 4294967295, which would be -1 as a signed 32-bit number and pass a
    // signed comparison with the limit. It must be rejected from the header alone, as waiting for
    // that much data would never end.
    peer.Send(Words({netwire::kFramedMagic, 12, 0xFFFFFFFFu}) + "tail");
    EXPECT_TRUE(peer.SeesClose([] { Network_Process(); }));
    EXPECT_NE(ConsoleText().find("over the size limit"), std::string::npos);
    EXPECT_TRUE(EventsOfType(3).empty());
    // This client had completed its handshake, so closing it from the server's side still raises
    // its one disconnect.
    ASSERT_EQ(EventsOfType(2).size(), 1u);
    EXPECT_FALSE(Network_Slot(accepted)->used);
}

TEST_F(NetworkLoopbackTest, TheSizeLimitIsConfigurable) {
    // The limit counts payload only and is inclusive: 8 bytes pass although the packet is 20 bytes
    // with its header, and 9 bytes close the connection.
    Network_SetMaxPayload(8);
    const int32_t server = StartServer(4);
    Peer peer;
    const int32_t accepted = HandshakenPeer(peer, server);
    peer.Send(Framed("12345678"));
    ASSERT_TRUE(FramesUntil([] { return !EventsOfType(3).empty(); }));
    EXPECT_EQ(EventsOfType(3)[0].payload, "12345678");
    peer.Send(Framed("123456789"));
    EXPECT_TRUE(peer.SeesClose([] { Network_Process(); }));
    EXPECT_EQ(EventsOfType(3).size(), 1u);
    EXPECT_FALSE(Network_Slot(accepted)->used);
}

TEST_F(NetworkLoopbackTest, DestroyingAServerLeavesItsClientsAsPlainSockets) {
    const int32_t server = StartServer(4);
    Peer peer;
    const int32_t accepted = HandshakenPeer(peer, server);
    ASSERT_GE(accepted, 0);
    // network_destroy gives -1 here although the server is removed, the same value as for an
    // unknown id, so only the slot tells whether something was destroyed.
    EXPECT_EQ(Call("network_destroy", {server}), -1);
    EXPECT_FALSE(Network_Slot(server)->used);
    ASSERT_TRUE(Network_Slot(accepted)->used);
    // The flag is cleared together with the server, so the socket no longer refers to a server
    // that is gone. It keeps its slot and is read in each frame like a socket made by game code.
    EXPECT_FALSE(Network_Slot(accepted)->serverClient);
    peer.Send(Framed("still here"));
    ASSERT_TRUE(FramesUntil([] { return !EventsOfType(3).empty(); }));
    EXPECT_EQ(EventsOfType(3)[0].Real("id"), accepted);
    EXPECT_EQ(EventsOfType(3)[0].payload, "still here");
    // Its close is no event: only a server's clients raise disconnects.
    peer.Close();
    for (int32_t frame = 0; frame < 5; ++frame) Network_Process();
    EXPECT_TRUE(EventsOfType(2).empty());
}

TEST_F(NetworkLoopbackTest, GameCodeMayDestroyTheSocketWhoseEventIsRunning) {
    const int32_t server = StartServer(4);
    Peer peer;
    const int32_t accepted = HandshakenPeer(peer, server);
    g_OnEvent = [](const NetEvent& event) {
        // This runs inside Network_Process while the socket's data is being handled, so the pump
        // has to check after each event that the socket still exists.
        if (event.Real("type") == 3) Call("network_destroy", {event.Real("id")});
    };
    const std::string both = Framed("one") + Framed("two");
    peer.Send(both);
    ASSERT_TRUE(Waiting(SlotSocket(accepted), static_cast<int32_t>(both.size())));
    Network_Process();
    // Both packets were already waiting, yet the second is dropped because its socket was
    // destroyed during the first one's event.
    ASSERT_EQ(EventsOfType(3).size(), 1u);
    EXPECT_FALSE(Network_Slot(accepted)->used);
    EXPECT_EQ(Network_Slot(server)->server->ClientCount(), 0);
    EXPECT_TRUE(peer.SeesClose([] { Network_Process(); }));
    // And a server destroyed by its own connect event.
    g_OnEvent = [](const NetEvent& event) {
        // In a connect event "id" is the server, so this destroys the server while it is still
        // busy with the new client.
        if (event.Real("type") == 1) Call("network_destroy", {event.Real("id")});
    };
    Peer second;
    second.Connect(ServerPort(server));
    EXPECT_TRUE(second.Handshake([] { Network_Process(); }));
    EXPECT_FALSE(Network_Slot(server)->used);
}

TEST_F(NetworkLoopbackTest, GameCodeMayDestroyAConnectingSocketWhileItWaits) {
    const int32_t server = StartServer(4);
    const int32_t client = static_cast<int32_t>(Call("network_create_socket", {kTcp}));
    g_OnEvent = [client](const NetEvent& event) {
        // The event is raised by the server during the client's own network_connect call, so the
        // handler frees the socket that the call is still waiting on.
        if (event.Real("type") == 1) Call("network_destroy", {client});
    };
    // After the wait the call has to find out that its slot is gone and give -1 instead of going
    // on with a destroyed socket.
    EXPECT_EQ(Call("network_connect", {client, "127.0.0.1", ServerPort(server)}), -1);
    EXPECT_FALSE(Network_Slot(client)->used);
    EXPECT_EQ(EventsOfType(1).size(), 1u);
}

TEST_F(NetworkLoopbackTest, ADebuggerHeaderIsRecognisedOnlyOnDebuggerLinkSockets) {
    // The counters are static so that the hook lambdas can use them without a capture. They keep
    // their values between runs of the test in one process, hence the reset below.
    static int32_t s_Packets;
    static int32_t s_LastSize;
    static int32_t s_Connected;
    s_Packets = s_LastSize = s_Connected = 0;
    Network_SetDebuggerLinkHooks(DebuggerLinkHooks{
        .connected = [] { ++s_Connected; },
        .disconnected = nullptr,
        .packet = [](qlServer*, qlSocket*, IBuffer* buffer, const uint8_t*, int32_t size) {
            ++s_Packets;
            s_LastSize = size;
            EXPECT_NE(buffer, nullptr);
        },
    });
    // The four words fill 16 bytes and resize pads the packet with 'd' to 48. The hook must report
    // 48, so it gets the whole packet with its leading words included.
    std::string debuggerPacket = Words({netwire::kDebuggerMagic, 44, 48, 7});
    debuggerPacket.resize(48, 'd');

    // This server is created directly and has no slot in the network table, so the test calls its
    // Update itself instead of Network_Process.
    qlServer debugger(false);
    ASSERT_EQ(debugger.Start(kTcp, 0, 4, true, "127.0.0.1"), 0);
    Peer link;
    ASSERT_TRUE(link.Connect(debugger.Port()));
    ASSERT_TRUE(link.Handshake([&] { debugger.Update(); }));
    EXPECT_EQ(s_Connected, 1);
    link.Send(debuggerPacket);
    // The loop ends after two seconds at the latest, so a packet that is not recognised fails the
    // checks below rather than hanging the test.
    const uint64_t deadline = NowMs() + 2000;
    while (s_Packets == 0 && NowMs() < deadline) debugger.Update();
    EXPECT_EQ(s_Packets, 1);
    EXPECT_EQ(s_LastSize, 48);
    // Traffic on the debugger link goes to the hooks alone, and game code sees no connect or data
    // event for it.
    EXPECT_TRUE(g_Events.empty());

    // On a game server the same bytes are plain data.
    const int32_t server = StartServer(4);
    Peer peer;
    HandshakenPeer(peer, server);
    peer.Send(debuggerPacket);
    ASSERT_TRUE(FramesUntil([] { return !EventsOfType(3).empty(); }));
    EXPECT_EQ(EventsOfType(3)[0].payload, debuggerPacket);
    // The hooks are still installed, so the unchanged count shows that the kind of socket decides,
    // not the bytes. The game server passes on all 48 bytes, since they do not start with the
    // framed magic.
    EXPECT_EQ(s_Packets, 1);
}

TEST_F(NetworkLoopbackTest, TheSocketBeyondTheSetsCapacityIsClosedAndLogged) {
    qlServer debugger(false);
    // The client limit of 200 is set high so that the capacity of the socket set, not the limit,
    // turns the last peer away.
    ASSERT_EQ(debugger.Start(kTcp, 0, 200, true, "127.0.0.1"), 0);
    std::vector<std::unique_ptr<Peer>> peers;
    for (int32_t count = 0; count < SocketSet::kCapacity; ++count) {
        peers.push_back(std::make_unique<Peer>());
        ASSERT_TRUE(peers.back()->Connect(debugger.Port()));
        const int32_t before = debugger.ClientCount();
        const uint64_t deadline = NowMs() + 2000;
        // Peers are taken in one at a time. The last one never raises the count, so the logged
        // refusal is what ends its wait; without that check it would run the full two seconds.
        while (NowMs() < deadline && debugger.ClientCount() == before &&
               ConsoleText().find("too many sockets") == std::string::npos) {
            debugger.Update();
        }
    }
    // One place in the set is not available to clients, so of kCapacity peers the last one is
    // refused.
    EXPECT_EQ(debugger.ClientCount(), SocketSet::kCapacity - 1);
    EXPECT_NE(ConsoleText().find("Client Refused (too many sockets): 127.0.0.1\n"), std::string::npos);
    // No callback is needed, because the server closed this connection during the Update that
    // logged the refusal.
    EXPECT_TRUE(peers.back()->SeesClose());
}

TEST_F(NetworkLoopbackTest, ADestroyedSlotIsReusedFirst) {
    EXPECT_EQ(Call("network_create_socket", {kTcp}), 0);
    EXPECT_EQ(Call("network_create_socket", {kUdp}), 1);
    EXPECT_EQ(Call("network_destroy", {0}), -1);
    EXPECT_FALSE(Network_Slot(0)->used);
    // The freed slot 0 is taken before the unused slot 2, and by a socket of another type. An id
    // kept after network_destroy can therefore name a different socket later.
    EXPECT_EQ(Call("network_create_socket", {kUdp}), 0);
    EXPECT_EQ(Call("network_create_socket", {kTcp}), 2);
}

TEST_F(NetworkLoopbackTest, AHostThatDoesNotResolveIsPositiveForConnectsAndNegativeForSends) {
    const int32_t tcp = static_cast<int32_t>(Call("network_create_socket", {kTcp}));
    // The .invalid domain is reserved and never resolves. A connect reports that as a positive
    // number, which sets it apart from 0 for success and -1 for a failed connection.
    EXPECT_GT(Call("network_connect", {tcp, "no-such-host.invalid", 80}), 0);
    EXPECT_GT(Call("network_connect_raw", {tcp, "no-such-host.invalid", 80}), 0);
    const int32_t udp = static_cast<int32_t>(Call("network_create_socket", {kUdp}));
    // A send returns the number of bytes sent, so a positive error would look like success; here
    // the failure has to be negative.
    EXPECT_LT(Call("network_send_udp", {udp, "no-such-host.invalid", 80, BufferOf("x"), 1}), 0);
    EXPECT_LT(Call("network_send_udp_raw", {udp, "no-such-host.invalid", 80, BufferOf("x"), 1}), 0);
    EXPECT_EQ(CallText("network_resolve", {"no-such-host.invalid"}), "");
    EXPECT_EQ(CallText("network_resolve", {"localhost"}), "127.0.0.1");
    EXPECT_EQ(CallText("network_resolve", {"10.1.2.3"}), "10.1.2.3");
}

TEST_F(NetworkLoopbackTest, ALargePacketIsSentWholeAndCollectedOverSeveralReads) {
    const int32_t server = StartServer(4);
    const int32_t client = ConnectClient(server);
    std::string large(300000, '\0');
    // Multiplying by 7 gives a pattern that repeats only every 256 bytes, so lost or shifted data
    // shows in the comparison unless the shift is a multiple of 256.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
    // The expected result is 300012, payload plus header, so a send that stopped part of the way
    // could not pass.
    EXPECT_EQ(Call("network_send_packet", {client, BufferOf(large), static_cast<double>(large.size())}),
              static_cast<double>(large.size() + 12));
    ASSERT_TRUE(FramesUntil([] { return !EventsOfType(3).empty(); }));
    // The first event must already hold all 300000 bytes; an event raised after only some of the
    // reads would fail here.
    EXPECT_EQ(EventsOfType(3)[0].payload, large);
}

}  // namespace
