// A small HTTP server of the tests' own on 127.0.0.1 (an ephemeral port): it
// records every request and answers each path with canned bytes, sent at
// once, in slow pieces, or held back until the test releases them.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer {
public:
    struct Reply {
        std::vector<std::string> pieces;  // written in order
        int pauseMs = 0;                  // between pieces
        bool held = false;                // nothing is written before Release()
    };
    struct Request {
        std::string method;
        std::string path;
        std::string head;  // the request line and header lines
        std::string body;
    };

    // A whole response with the given status line tail, header lines and body.
    static std::string Response(const std::string& status, const std::string& headers, const std::string& body) {
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + headers + "\r\n" + body;
    }

    LoopbackHttpServer() {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        int yes = 1;
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(m_listener, 32) == 0) {
            socklen_t length = sizeof address;
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
            m_port = ntohs(address.sin_port);
        }
        m_acceptor = std::thread([this] { AcceptLoop(); });
    }

    ~LoopbackHttpServer() {
        m_stop = true;
        Release();
        m_acceptor.join();
        for (std::thread& worker : m_workers) worker.join();
        close(m_listener);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    void On(const std::string& path, Reply reply) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies[path] = std::move(reply);
    }
    void On(const std::string& path, const std::string& wholeResponse) { On(path, Reply{{wholeResponse}}); }

    void Release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_wake.notify_all();
    }

    std::vector<Request> Requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    // Connections that have sent their whole request.
    int Arrived() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_requests.size());
    }

private:
    void AcceptLoop() {
        while (!m_stop) {
            pollfd waiting{m_listener, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0) continue;
            const int connection = accept(m_listener, nullptr, nullptr);
            if (connection < 0) continue;
            m_workers.emplace_back([this, connection] { Serve(connection); });
        }
    }

    // Reads until the end of the headers and then the announced body.
    bool ReadRequest(int connection, Request* request) {
        std::string bytes;
        char chunk[4096];
        size_t headEnd = std::string::npos;
        size_t bodyLength = 0;
        while (true) {
            if (headEnd == std::string::npos) {
                headEnd = bytes.find("\r\n\r\n");
                if (headEnd != std::string::npos) {
                    request->head = bytes.substr(0, headEnd + 2);
                    const size_t at = FindIgnoringCase(request->head, "\r\ncontent-length: ");
                    if (at != std::string::npos) bodyLength = std::strtoul(request->head.c_str() + at + 18, nullptr, 10);
                }
            }
            if (headEnd != std::string::npos && bytes.size() >= headEnd + 4 + bodyLength) break;
            pollfd waiting{connection, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0) {
                if (m_stop) return false;
                continue;
            }
            const ssize_t got = recv(connection, chunk, sizeof chunk, 0);
            if (got <= 0) return false;
            bytes.append(chunk, static_cast<size_t>(got));
        }
        request->body = bytes.substr(headEnd + 4, bodyLength);
        const size_t space = request->head.find(' ');
        request->method = request->head.substr(0, space);
        request->path = request->head.substr(space + 1, request->head.find(' ', space + 1) - space - 1);
        return true;
    }

    static size_t FindIgnoringCase(const std::string& text, const std::string& lowerNeedle) {
        std::string lower = text;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower.find(lowerNeedle);
    }

    void Serve(int connection) {
        Request request;
        if (ReadRequest(connection, &request)) {
            Reply reply;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
                const std::string path = request.path.substr(0, request.path.find('?'));
                auto found = m_replies.find(path);
                reply = found != m_replies.end() ? found->second
                                                 : Reply{{Response("404 Not Found", "", "missing")}};
                if (reply.held) m_wake.wait(lock, [this] { return m_released || m_stop.load(); });
            }
            for (size_t piece = 0; piece < reply.pieces.size() && !m_stop; ++piece) {
                if (piece > 0 && reply.pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.pauseMs));
                const std::string& bytes = reply.pieces[piece];
                if (send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) break;
            }
        }
        shutdown(connection, SHUT_WR);
        close(connection);
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_workers;  // the acceptor's own; joined at the end
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
    std::map<std::string, Reply> m_replies;
    std::vector<Request> m_requests;
};
