// Sprites and backgrounds added from URLs through the HTTP layer and a
// loopback server: the index at once, the picture and the Image Loaded map
// when the download completes, and undecodable or failed replies.
#include "graphics/PngEncode.h"
#include "graphics/Textures.h"
#include "net/HttpTestSupport.h"
#include "net/LoopbackHttpServer.h"
#include "resources/Background.h"
#include "resources/Sprite.h"
#include "world/ResourceFunctions.h"

namespace {

using namespace httptest;

// The event number expected for an image reply.
constexpr int32_t kImageLoaded = 60;

// Both resource lists are emptied before each test, so the first sprite or background added gets
// index 0, which the tests rely on.
class ImageDownloadTest : public HttpFixture {
protected:
    void SetUp() override {
        HttpFixture::SetUp();
        Function_Resource_Register();
        Sprite_FreeAll();
        Background_ResetList();
    }
    void TearDown() override {
        Sprite_FreeAll();
        Background_ResetList();
        Texture_FreeAll();  // the rows the downloaded pictures took
        HttpFixture::TearDown();
    }
    // A picture of 4 x 1 opaque pixels in red, green, blue and dark grey. Its width can be split
    // evenly into two frames, and it differs from the 1 x 1 background that is replaced below.
    static std::string PngBody() {
        const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};
        std::vector<uint8_t> png;
        Png_Encode(rgba.data(), 4, 1, &png);
        return {png.begin(), png.end()};
    }
    // The id of the only request running.
    static int32_t RunningRequest() {
        HTTP_REQ_CONTEXT* record = RequestList_Head();
        // This check does not stop the test, so the null record still has to be handled. The
        // answer is then -1.
        EXPECT_NE(record, nullptr);
        return record != nullptr ? record->id : -1;
    }

    LoopbackHttpServer server;
};

TEST_F(ImageDownloadTest, ASpriteArrivesWithTheImageLoadedMap) {
    server.On("/strip.png", LoopbackHttpServer::Response("200 OK", "", PngBody()));
    const std::string url = server.Url("/strip.png");
    // The 2 asks for a strip of two frames. The index is given out at once, before any byte of the
    // picture has arrived.
    const double index = Call("sprite_add", {url, 2, 0, 0, 0, 0});
    ASSERT_EQ(index, 0);
    EXPECT_EQ(Sprite_Get(0)->frameCount, 0);  // empty until the reply
    // Runs until the request's final map is in. The id is taken from the list because sprite_add
    // returns the sprite's index and not the request's.
    const Final& done = Await(RunningRequest());
    EXPECT_EQ(done.sub, kImageLoaded);
    EXPECT_EQ(done.Text("filename"), url);
    EXPECT_EQ(done.Real("id"), 0);
    EXPECT_EQ(done.Real("http_status"), 200);
    EXPECT_EQ(done.Real("status"), 0);
    // The 4-pixel strip cut into two frames gives a width of 2 each.
    const CSprite* sprite = Sprite_Get(0);
    EXPECT_EQ(sprite->frameCount, 2);
    EXPECT_EQ(sprite->width, 2);
    EXPECT_STREQ(sprite->name, "__newsprite0");
}

TEST_F(ImageDownloadTest, UndecodableAndFailedRepliesLeaveTheResourcesEmpty) {
    // Fifty letters are a complete, successful reply that is no picture. The other address answers
    // with an HTTP error.
    server.On("/noise", LoopbackHttpServer::Response("200 OK", "", std::string(50, 'n')));
    server.On("/gone", LoopbackHttpServer::Response("404 Not Found", "", "missing"));
    EXPECT_EQ(Call("sprite_add", {server.Url("/noise"), 1, 0, 0, 0, 0}), 0);
    const Final& noise = Await(RunningRequest());
    // The status speaks for the transfer, which succeeded, so it is 0 even though decoding failed.
    // The failure shows on the console and in the sprite, which keeps its index but has no frames.
    EXPECT_EQ(noise.Real("status"), 0);
    EXPECT_NE(ConsoleText().find("Failed to decode data in Sprite_Add " + server.Url("/noise")), std::string::npos);
    EXPECT_EQ(Sprite_Get(0)->frameCount, 0);

    EXPECT_EQ(Call("background_add", {server.Url("/gone"), 0, 0}), 0);
    const Final& gone = Await(RunningRequest());
    // An HTTP error still raises the Image Loaded event. The game learns of it from http_status,
    // and the background stays in the list without a valid bitmap.
    EXPECT_EQ(gone.sub, kImageLoaded);
    EXPECT_EQ(gone.Real("http_status"), 404);
    EXPECT_FALSE(Background_Get(0)->bitmap.IsValid());
}

TEST_F(ImageDownloadTest, ABackgroundReplacedFromAUrlAnswersNoAtOnceAndFillsLater) {
    server.On("/back.png", LoopbackHttpServer::Response("200 OK", "", PngBody()));
    // Something has to be at index 0 to be replaced. It is 1 x 1, so a width of 4 later on can
    // only come from the download.
    Call("background_create_colour", {1, 1, 0});
    // Here 0 means no and is not an index: the picture has not been replaced yet when the call
    // returns.
    EXPECT_EQ(Call("background_replace", {0, server.Url("/back.png"), 0, 0}), 0);
    Await(RunningRequest());
    // The bitmap and the background's own width are separate values, and both have to follow the
    // new picture.
    EXPECT_EQ(Background_Get(0)->bitmap.Width(), 4);
    EXPECT_EQ(Background_Get(0)->width, 4);
}

}  // namespace
