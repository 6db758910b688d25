/*
 * Finds or creates leaderboards by name, uploads scores and downloads entries, and reports the
 * outcome of transfers through async events. g_Boards remembers the names being searched or
 * already found, and a request for a board without a handle waits in g_Queue until the find result
 * sends it or fails it. Each find, upload and download has a heap-allocated handler that deletes
 * itself when its result has been dealt with. Uploads post their event map straight from the
 * handler, while downloads fill the data block of a request record, from which
 * Leaderboard_ProcessDownload later builds the map.
 */
#include "store/internal/DedovLeaderboards.h"

#include "code/EventNumbers.h"
#include "core/Base64.h"
#include "core/Console.h"
#include "ds/AsyncRequests.h"
#include "ds/Buffer.h"
#include "ds/BufferHandles.h"
#include "ds/DsResultMaps.h"
#include "store/DedovClient.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Includes the terminating null: BoardName keeps at most 127 bytes, so names that differ only
// after that point mean the same board.
constexpr int32_t kNameSize = 128;
// Capacity of one download block; of a result with 250 entries only the first 100 are kept.
constexpr int32_t kMaxEntries = 100;
// A multiple of four, so a full block makes exactly 64 words in DetailsOfBuffer.
constexpr int32_t kMaxDetailBytes = 256;

// A row is added with handle 0 when its search starts, becomes usable when OnFindResult stores the
// handle, and is removed if the board does not exist, so that a later request searches again.
struct KnownLeaderboard {
    DedovLeaderboardHandle handle = 0;
    std::string name;
    // The handle may be used only while this is true.
    bool found = false;
    // Set when a find-or-create call has gone out for this row, so that repeated creates do not
    // send another one.
    bool createRequested = false;
};

// A transfer waiting for its board's handle. Uploads use score, postId and details; downloads use
// requestType, start, end and record. The record stays null for an upload, so test isUpload before
// touching it.
struct LeaderboardRequest {
    std::string name;
    bool isUpload = false;
    int32_t requestType = 0;
    int32_t score = 0;
    int32_t start = 0;
    int32_t end = 0;
    int32_t postId = 0;
    HTTP_REQ_CONTEXT* record = nullptr;
    std::vector<int32_t> details{};
};

// Only the first count words are meaningful. OnScoresDownloaded clamps count to kDedovMaxDetails,
// and AppendEntry relies on that for its fixed byte array.
struct DetailWords {
    int32_t count;
    int32_t words[kDedovMaxDetails];
};

// The data block of a download record.
struct LeaderboardDownloadBlock {
    // The block lies in the raw bytes of a record, which Download sets to zero without running a
    // constructor. Its members must therefore stay plain data that is valid when all zero; a
    // std::string here would break.
    DedovLeaderboardHandle board;
    char name[kNameSize];
    int32_t entryCount;
    LeaderboardEntry_t entries[kMaxEntries];
    DetailWords details[kMaxEntries];
};

// Names are compared over at most 128 bytes, case included.
std::string BoardName(const char* name) { return std::string(name, strnlen(name, kNameSize - 1)); }

// Rows move when the vector grows or a row is removed, so the handlers keep a board's name and
// look the row up again instead of holding a pointer.
std::vector<KnownLeaderboard> g_Boards;
// Newest first: new requests go in at the front.
std::vector<LeaderboardRequest> g_Queue;
// Numbers uploads only; a download is identified by the id of its record. The value returns to the
// caller and comes back as post_id in the event.
int32_t g_NextPostId = 1;

// Looks up one board, or creates it if asked to. The arguments are stored as members so that Start
// can send the same call again after an IO failure.
class CLeaderboardFindHandler final : public DedovRequestHandler {
public:
    CLeaderboardFindHandler(std::string name, bool create, int32_t sort, int32_t display)
        : m_name(std::move(name)), m_create(create), m_sort(sort), m_display(display) {}
    void Start() {
        IDedovUserStats* stats = Dedov_UserStats();
        const DedovCallHandle call = m_create ? stats->FindOrCreateLeaderboard(m_name.c_str(), m_sort, m_display)
                                              : stats->FindLeaderboard(m_name.c_str());
        // The result is delivered to this object, so it must stay alive until OnFindResult runs;
        // that is why it is created with new and deleted only there.
        m_result.Set(call, this, &CLeaderboardFindHandler::OnFindResult);
    }

private:
    void OnFindResult(LeaderboardFindResult_t* result, bool ioFailure);

    std::string m_name;
    bool m_create;
    int32_t m_sort;
    int32_t m_display;
    CCallResult<CLeaderboardFindHandler, LeaderboardFindResult_t, kDedovLeaderboardFindResult> m_result;
};

// Carries the post id from the upload call to its result, since the event needs it and the result
// handling takes it from here.
class CLeaderboardUploadHandler final : public DedovRequestHandler {
public:
    CLeaderboardUploadHandler(int32_t postId, DedovCallHandle call) : m_postId(postId) {
        m_result.Set(call, this, &CLeaderboardUploadHandler::OnScoreUploaded);
    }

private:
    void OnScoreUploaded(LeaderboardScoreUploaded_t* result, bool ioFailure);

    int32_t m_postId;
    CCallResult<CLeaderboardUploadHandler, LeaderboardScoreUploaded_t, kDedovLeaderboardScoreUploaded> m_result;
};

// Holds the record's id and not its pointer, because the record may have left the request list
// when the result arrives.
class CLeaderboardDownloadHandler final : public DedovRequestHandler {
public:
    CLeaderboardDownloadHandler(int32_t requestId, DedovCallHandle call) : m_requestId(requestId) {
        m_result.Set(call, this, &CLeaderboardDownloadHandler::OnScoresDownloaded);
    }

private:
    void OnScoresDownloaded(LeaderboardScoresDownloaded_t* result, bool ioFailure);

    int32_t m_requestId;
    CCallResult<CLeaderboardDownloadHandler, LeaderboardScoresDownloaded_t, kDedovLeaderboardScoresDownloaded>
        m_result;
};

// The returned pointer is valid only until g_Boards is next changed. Null means the name has
// neither been searched nor created, or its search ended without a board.
KnownLeaderboard* FirstRow(const std::string& name) {
    for (KnownLeaderboard& row : g_Boards)
        if (row.name == name) return &row;
    return nullptr;
}

// Returns true with a usable handle, or false when the caller has to queue its request. The first
// call for a name also starts a search; later calls while it runs find the row and just return
// false. Callers queue after this returns, so the search result must not be handled before then.
bool Leaderboard_Find(const std::string& name, DedovLeaderboardHandle* handle) {
    if (KnownLeaderboard* row = FirstRow(name)) {
        *handle = row->handle;
        return row->found;
    }
    g_Boards.push_back(KnownLeaderboard{.name = name});
    (new CLeaderboardFindHandler(name, false, 0, 0))->Start();
    return false;
}

// Expects a row that is already in g_Boards, since OnFindResult looks it up there by name.
void RequestCreate(KnownLeaderboard& row, int32_t sort, int32_t display) {
    row.createRequested = true;
    (new CLeaderboardFindHandler(row.name, true, sort, display))->Start();
}

void Leaderboard_FindOrCreate(const std::string& name, int32_t sort, int32_t display) {
    if (KnownLeaderboard* row = FirstRow(name)) {
        // A plain search may already be running for this row, and it would not create the board,
        // so a create call is sent as well. A board already found is left as it is, and the new
        // sort and display values are ignored.
        if (!row->found && !row->createRequested) RequestCreate(*row, sort, display);
        return;
    }
    g_Boards.push_back(KnownLeaderboard{.name = name});
    RequestCreate(g_Boards.back(), sort, display);
}

// False also when there is no user interface at all, so callers need no separate null test.
bool LoggedOn() {
    IDedovUser* user = Dedov_User();
    return user != nullptr && user->BLoggedOn();
}

// The status is written before the state, so whoever sees kRequestComplete also finds the final
// status and data.
void CompleteRecord(HTTP_REQ_CONTEXT* record, int32_t status) {
    record->httpStatus = status;
    record->state.store(kRequestComplete);
}

// Empty details are sent as a null pointer with count 0. The handler is not stored anywhere, as it
// deletes itself after the result.
void SendUpload(DedovLeaderboardHandle board, int32_t score, const std::vector<int32_t>& details, int32_t postId) {
    const DedovCallHandle call = Dedov_UserStats()->UploadLeaderboardScore(
        board, kDedovUploadKeepBest, score, details.empty() ? nullptr : details.data(),
        static_cast<int32_t>(details.size()));
    new CLeaderboardUploadHandler(postId, call);
}

void SendDownload(DedovLeaderboardHandle board, HTTP_REQ_CONTEXT* record, int32_t type, int32_t start, int32_t end) {
    const DedovCallHandle call = Dedov_UserStats()->DownloadLeaderboardEntries(board, type, start, end);
    new CLeaderboardDownloadHandler(record->id, call);
}

// Runs only for a board that has been found, because the handle is used at once, also for the name
// in the log line.
void Leaderboard_SendRequest(const LeaderboardRequest& request, DedovLeaderboardHandle board) {
    const char* boardName = Dedov_UserStats()->GetLeaderboardName(board);
    if (request.isUpload) {
        g_NormalConsole->Output("Sending queued LB post: %s, %d \n", boardName, request.score);
        SendUpload(board, request.score, request.details, request.postId);
    } else {
        g_NormalConsole->Output("Sending queued LB get: %s, %d, %d, %d, %d \n", boardName, request.record->id,
                                request.requestType, request.start, request.end);
        SendDownload(board, request.record, request.requestType, request.start, request.end);
    }
}

// Sends each queued request whose board is found and keeps the others in their order. It covers
// all boards, not just the one found last. As the queue has the newest request in front, two
// uploads queued as 10 and then 20 go out as 20 and then 10.
void Leaderboard_SendQueued() {
    std::vector<LeaderboardRequest> waiting;
    // The queue is taken out first, so that a change to g_Queue during a send cannot disturb the
    // loop.
    std::vector<LeaderboardRequest> queue = std::move(g_Queue);
    // A moved-from vector has no guaranteed content; clearing it makes sure that it is empty.
    g_Queue.clear();
    for (LeaderboardRequest& request : queue) {
        const KnownLeaderboard* row = nullptr;
        for (const KnownLeaderboard& candidate : g_Boards)
            if (candidate.name == request.name && candidate.found) {
                row = &candidate;
                break;
            }
        if (row != nullptr) {
            Leaderboard_SendRequest(request, row->handle);
        } else {
            waiting.push_back(std::move(request));
        }
    }
    // Requests queued by the sends themselves (none today) stay ahead of the older ones.
    g_Queue.insert(g_Queue.end(), std::make_move_iterator(waiting.begin()), std::make_move_iterator(waiting.end()));
}

// Drops the requests waiting for a board that does not exist. A download's record is completed
// with -1, so its event reports the failure; an upload has no record to complete.
void Leaderboard_FailQueued(const std::string& name) {
    std::erase_if(g_Queue, [&](const LeaderboardRequest& request) {
        if (request.name != name) return false;
        if (!request.isUpload) CompleteRecord(request.record, -1);
        return true;
    });
}

void CLeaderboardFindHandler::OnFindResult(LeaderboardFindResult_t* result, bool ioFailure) {
    // The row is searched again by name because g_Boards may have changed since the call went out.
    auto row = std::find_if(g_Boards.begin(), g_Boards.end(), [&](const KnownLeaderboard& r) { return r.name == m_name; });
    if (row == g_Boards.end()) {
        g_NormalConsole->Output("ERROR: failed to find entry for leaderboard: %s\n", m_name.c_str());
    } else if (ioFailure) {
        g_NormalConsole->Output("IO Error finding leaderboard \"%s\" - retrying\n", m_name.c_str());
        // The same handler is used for the new attempt, so this path must return before the delete
        // at the end. The queued requests stay where they are.
        Start();
        return;
    } else if (result->found == 0) {
        g_NormalConsole->Output("Failed to find leaderboard \"%s\"\n", m_name.c_str());
        const std::string name = m_name;
        Leaderboard_FailQueued(name);
        // The last row fills the gap, which avoids shifting the others but changes their order.
        // The test keeps a row from being moved onto itself when it is already the last.
        // FailQueued touches only g_Queue, so the iterator is still valid here.
        if (row + 1 != g_Boards.end()) *row = std::move(g_Boards.back());
        g_Boards.pop_back();
    } else {
        g_NormalConsole->Output("found leaderboard: %s\n", m_name.c_str());
        row->handle = result->board;
        // The handle and this flag must be set before Leaderboard_SendQueued, which skips boards
        // that are not marked found.
        row->found = true;
        Leaderboard_SendQueued();
    }
    delete this;
}

void CLeaderboardUploadHandler::OnScoreUploaded(LeaderboardScoreUploaded_t* result, bool ioFailure) {
    const char* boardName = Dedov_UserStats()->GetLeaderboardName(result->board);
    const std::string name = boardName != nullptr ? boardName : "";
    int32_t success = 0;
    int32_t updated = 0;
    if (ioFailure) {
        g_NormalConsole->Output("IO Error uploading score %d to \"%s\"\n", result->score, name.c_str());
    } else if (result->success == 0) {
        g_NormalConsole->Output("Failed to upload score %d to \"%s\"\n", result->score, name.c_str());
    } else {
        success = 1;
        // An upload can succeed and still report 0 here, when the score on the board did not
        // change.
        updated = result->scoreChanged != 0 ? 1 : 0;
        g_NormalConsole->Output(updated ? "uploaded score %d to lb %s - score was updated\n"
                                        : "uploaded score %d to lb %s - score was not updated\n",
                                result->score, name.c_str());
    }
    // Each of the six entries is a key, a number and a text, with a null text where the number is
    // the value. The first argument must match the number of entries.
    const int32_t map = DsMap_CreateFromPairs(6, "event_type", 0.0, "leaderboard_upload", "lb_name", 0.0, name.c_str(),
                                              "success", static_cast<double>(success), nullptr, "updated",
                                              static_cast<double>(updated), nullptr, "post_id",
                                              static_cast<double>(m_postId), nullptr, "score",
                                              static_cast<double>(result->score), nullptr);
    AsyncEvent_Post(map, kAsyncDedov);
    delete this;
}

// Walks the request list for a record that is still open. Completed records are skipped, so a
// finished one is not written a second time.
HTTP_REQ_CONTEXT* PendingRecord(int32_t id) {
    for (HTTP_REQ_CONTEXT* record = RequestList_Head(); record != nullptr; record = record->next)
        if (record->id == id && record->state.load() != kRequestComplete) return record;
    return nullptr;
}

LeaderboardDownloadBlock* BlockOf(HTTP_REQ_CONTEXT* record) {
    return reinterpret_cast<LeaderboardDownloadBlock*>(record->data);
}

// Copies the entries into the record's block and marks the record complete only after that, since
// completion is the signal that the block may be read. Without an open record there is nowhere to
// put the result, so it is only logged.
void CLeaderboardDownloadHandler::OnScoresDownloaded(LeaderboardScoresDownloaded_t* result, bool ioFailure) {
    HTTP_REQ_CONTEXT* record = PendingRecord(m_requestId);
    if (record == nullptr) {
        g_NormalConsole->Output("ERROR: failed to identify context for leaderboard download result\n");
    } else if (ioFailure) {
        CompleteRecord(record, -1);
        g_NormalConsole->Output("Download leaderboard scores: IO Failure\n");
    } else {
        LeaderboardDownloadBlock* block = BlockOf(record);
        IDedovUserStats* stats = Dedov_UserStats();
        block->entryCount = std::clamp(result->entryCount, 0, kMaxEntries);
        block->board = result->board;
        const char* boardName = stats->GetLeaderboardName(result->board);
        // Writes at most 127 bytes and a null, so a long name is cut instead of running into
        // entryCount.
        std::snprintf(block->name, sizeof block->name, "%s", boardName != nullptr ? boardName : "");
        g_NormalConsole->Output("got scores for lb:%s %d entries\n", block->name, block->entryCount);
        for (int32_t i = 0; i < block->entryCount; ++i) {
            LeaderboardEntry_t& entry = block->entries[i];
            // The result of the fetch below is not tested; an entry it leaves unwritten then shows
            // zeros and no details.
            entry = LeaderboardEntry_t{};
            stats->GetDownloadedLeaderboardEntry(result->entries, i, &entry, block->details[i].words,
                                                 kDedovMaxDetails);
            block->details[i].count = std::clamp(entry.detailCount, 0, kDedovMaxDetails);
        }
        CompleteRecord(record, 1);
    }
    delete this;
}

// Appends one JSON object. Detail words are written out byte by byte, lowest first, whatever the
// machine's byte order, and then encoded as Base64: the word 0x04030201 gives the bytes 1, 2, 3,
// 4. This is the order in which DetailsOfBuffer packed them.
void AppendEntry(std::string& text, const LeaderboardEntry_t& entry, const DetailWords& details) {
    IDedovFriends* friends = Dedov_Friends();
    const char* persona = friends != nullptr ? friends->GetFriendPersonaName(entry.userId) : nullptr;
    const std::string name = Json_EscapeQuotes(persona != nullptr ? persona : "");
    char numbers[96];
    // Begins with the quote that closes the name. Two full-length negative numbers make 44
    // characters, so the buffer has room to spare.
    std::snprintf(numbers, sizeof numbers, "\" , \"score\":%d , \"rank\":%d", entry.score, entry.globalRank);
    text += "{ \"name\":\"";
    text += name;
    text += numbers;
    if (details.count > 0) {
        uint8_t bytes[kDedovMaxDetails * 4];
        for (int32_t w = 0; w < details.count; ++w)
            for (int32_t b = 0; b < 4; ++b)
                bytes[w * 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(details.words[w]) >> (8 * b));
        // One byte more than the encoded size leaves room for a terminating null; the text is then
        // cut at the first null so that none ends up in the JSON.
        std::string encoded(static_cast<size_t>(Base64_EncodedSize(details.count * 4)) + 1, '\0');
        Base64_Encode(bytes, details.count * 4, encoded.data());
        encoded.resize(std::strlen(encoded.c_str()));
        text += ", \"data\":\"" + encoded + "\"";
    }
    text += " }";
}

std::string EntriesText(const LeaderboardDownloadBlock& block) {
    std::string text = "{\n\"entries\": [\n";
    for (int32_t i = 0; i < block.entryCount; ++i) {
        AppendEntry(text, block.entries[i], block.details[i]);
        // A comma follows each entry but the last, as JSON allows no trailing one. With no entries
        // the list is simply empty.
        text += i + 1 < block.entryCount ? ",\n" : "\n";
    }
    text += "]}";
    return text;
}

// Builds the event map once a record is complete. The record's internal status, 1 or -1, becomes 0
// or -1 in the event. After a failure the block is not read, and lb_name and entries are the
// number 0 instead of texts.
int32_t Leaderboard_ProcessDownload(HTTP_REQ_CONTEXT* record, void*, int32_t* outMap) {
    const double id = record->id;
    if (record->httpStatus < 0) {
        *outMap = DsMap_CreateFromPairs(6, "event_type", 0.0, "leaderboard_download", "id", id, nullptr, "status", -1.0,
                                        nullptr, "lb_name", 0.0, nullptr, "num_entries", 0.0, nullptr, "entries", 0.0,
                                        nullptr);
    } else {
        const LeaderboardDownloadBlock& block = *BlockOf(record);
        const std::string entries = EntriesText(block);
        *outMap = DsMap_CreateFromPairs(6, "event_type", 0.0, "leaderboard_download", "id", id, nullptr, "status", 0.0,
                                        nullptr, "lb_name", 0.0, block.name, "num_entries",
                                        static_cast<double>(block.entryCount), nullptr, "entries", 0.0,
                                        entries.c_str());
    }
    return kAsyncDedov;
}

// Returns the record's id, which the event repeats as "id", or -1 if no user is logged on. The
// record exists from the start, so the caller gets the same kind of id whether the request is sent
// now or has to wait.
int32_t Download(const char* name, int32_t type, int32_t start, int32_t end) {
    if (!LoggedOn()) {
        g_NormalConsole->Output("Download scores failed: must be logged on\n");
        return -1;
    }
    auto* record = new HTTP_REQ_CONTEXT(nullptr, static_cast<int32_t>(sizeof(LeaderboardDownloadBlock)),
                                        &Leaderboard_ProcessDownload, nullptr, nullptr);
    // OnScoresDownloaded fills only the entries it receives, so the rest of the block has to start
    // as zeros.
    std::memset(record->data, 0, sizeof(LeaderboardDownloadBlock));
    const std::string board = BoardName(name);
    DedovLeaderboardHandle handle = 0;
    if (Leaderboard_Find(board, &handle)) {
        SendDownload(handle, record, type, start, end);
    } else {
        g_Queue.insert(g_Queue.begin(), LeaderboardRequest{.name = board, .requestType = type, .start = start,
                                                           .end = end, .record = record});
    }
    return record->id;
}

// The first bytes written to the buffer (at most 256), as little-endian words.
std::vector<int32_t> DetailsOfBuffer(int32_t bufferIndex) {
    std::vector<int32_t> details{};
    // A negative index means that no details are wanted, so it returns without the message that an
    // unknown buffer gets.
    if (bufferIndex < 0) return details;
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (buffer == nullptr) {
        g_NormalConsole->Output("buffer index %d does not exist - no data will be uploaded\n", bufferIndex);
        return details;
    }
    // The write position decides the size: data is taken from the start of the buffer up to it,
    // and a buffer rewound to 0 sends nothing.
    int32_t count = buffer->Position();
    if (count <= 0) return details;
    if (count > kMaxDetailBytes) {
        g_NormalConsole->Output(
            "dedov_upload_score_buffer: requested upload of %d bytes was truncated to max of 256 bytes\n", count);
        count = kMaxDetailBytes;
    }
    uint8_t block[kMaxDetailBytes] = {};
    std::memcpy(block, buffer->Data(), static_cast<size_t>(count));
    // Rounds up to whole words, and the zeroed block pads the last one. Five bytes 1, 2, 3, 4, 5
    // give (5 + 3) / 4 = 2 words, 0x04030201 and 0x00000005.
    details.resize(static_cast<size_t>((count + 3) / 4));
    for (size_t w = 0; w < details.size(); ++w)
        details[w] = static_cast<int32_t>(block[w * 4] | block[w * 4 + 1] << 8 | block[w * 4 + 2] << 16 |
                                          static_cast<uint32_t>(block[w * 4 + 3]) << 24);
    return details;
}

}  // namespace

std::string Json_EscapeQuotes(const char* source) {
    std::string out;
    for (const char* p = source; *p != '\0'; ++p) {
        // Read as unsigned, because with a signed char the bytes from 0x80 up would be negative
        // and fall under the 0x20 test.
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

// The reserved space lets the first 64 boards be added without moving the existing rows.
void DedovLeaderboards_Init() {
    g_Boards.clear();
    g_Boards.reserve(64);
    g_Queue.clear();
}

// Clearing alone would keep the capacity; shrink_to_fit asks for the memory to be released as
// well.
void DedovLeaderboards_Shutdown() {
    g_Boards.clear();
    g_Boards.shrink_to_fit();
    g_Queue.clear();
    g_Queue.shrink_to_fit();
}

// An answer of 1 means that the request was accepted or the board is already known, not that the
// board exists. No event is posted for the find result.
int32_t Leaderboard_Create(const char* name, int32_t sortMethod, int32_t displayType) {
    if (!LoggedOn()) {
        g_NormalConsole->Output("Create leaderboard failed: must be logged on\n");
        return 0;
    }
    Leaderboard_FindOrCreate(BoardName(name), sortMethod, displayType);
    return 1;
}

// Returns the post id at once, and the outcome follows in a leaderboard_upload event with the same
// number. The buffer is read now, so later changes to it do not affect a queued upload.
int32_t Leaderboard_UploadScore(const char* name, int32_t score, int32_t bufferIndex) {
    if (!LoggedOn()) {
        g_NormalConsole->Output("Upload score failed: must be logged on\n");
        return -1;
    }
    std::vector<int32_t> details = DetailsOfBuffer(bufferIndex);
    const std::string board = BoardName(name);
    // Taken only after the logon test, so a refused call uses up no number.
    const int32_t postId = g_NextPostId++;
    DedovLeaderboardHandle handle = 0;
    if (Leaderboard_Find(board, &handle)) {
        SendUpload(handle, score, details, postId);
    } else {
        g_Queue.insert(g_Queue.begin(), LeaderboardRequest{.name = board, .isUpload = true, .score = score,
                                                           .postId = postId, .details = std::move(details)});
    }
    return postId;
}

int32_t Leaderboard_DownloadGlobal(const char* name, int32_t start, int32_t end) {
    return Download(name, kDedovRequestGlobal, start, end);
}

int32_t Leaderboard_DownloadAroundUser(const char* name, int32_t start, int32_t end) {
    return Download(name, kDedovRequestAroundUser, start, end);
}

// This variant takes no range from the caller, so 0 is passed for both ends.
int32_t Leaderboard_DownloadFriends(const char* name) { return Download(name, kDedovRequestFriends, 0, 0); }
