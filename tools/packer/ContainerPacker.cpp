/*
 * Registers one producer callback per chunk and lets the writer run them. Nothing is written while
 * registering: the callbacks read the game description when the writer finishes, and each runs
 * once per pass. Chunks that refer to texture regions share one set of labels with the chunk that
 * writes those regions. The order of registration does not shape the file, since the chunk order
 * passed to the writer decides it.
 */
#include "packer/ContainerPacker.h"

#include "packer/BackgroundChunk.h"
#include "packer/ExtensionChunk.h"
#include "packer/FontChunk.h"
#include "packer/HeaderChunk.h"
#include "packer/ObjectChunk.h"
#include "packer/OptionsChunk.h"
#include "packer/PathChunk.h"
#include "packer/RoomChunk.h"
#include "packer/ScriptChunk.h"
#include "packer/ShaderChunk.h"
#include "packer/SoundChunks.h"
#include "packer/SpriteChunk.h"
#include "packer/TextureChunks.h"
#include "packer/TimeLineChunk.h"

#include <memory>

namespace packer {

void Packer_SetChunks(ContainerWriter& writer, const GameDescription& game) {
    // The lambdas hold `game` by reference, so it must stay alive and unchanged until the writer
    // has finished.
    writer.SetChunk(kTagGEN8, [&game](ChunkOut& out) { WriteHeaderChunk(out, game.header); });
    // An absent optional leaves the chunk out entirely, while a present but empty value still gets
    // one. Plain lists, such as the sounds, are left out when empty.
    if (game.options) writer.SetChunk(kTagOPTN, [&game](ChunkOut& out) { WriteOptionsChunk(out, *game.options); });
    if (game.extensions) {
        writer.SetChunk(kTagEXTN, [&game](ChunkOut& out) { WriteExtensionChunk(out, *game.extensions); });
    }
    if (!game.sounds.empty()) writer.SetChunk(kTagSOND, [&game](ChunkOut& out) { WriteSoundChunk(out, game.sounds); });
    if (game.audioGroups) {
        writer.SetChunk(kTagAGRP, [&game](ChunkOut& out) { WriteAudioGroupChunk(out, *game.audioGroups); });
    }
    if (!game.soundData.empty()) {
        writer.SetChunk(kTagAUDO, [&game](ChunkOut& out) { WriteAudioDataChunk(out, game.soundData); });
    }
    // Sprite frames refer to the texture regions' records.
    auto regionLabels = std::make_shared<std::vector<Label>>();
    // One label per region, in index order, so region 2 is the third label. They are made here,
    // before any pass, so that both passes use the same ones. Shared ownership keeps the vector
    // alive in the callbacks after this function returns.
    for (size_t i = 0; i < game.textureRegions.size(); ++i) regionLabels->push_back(writer.NewLabel());
    if (!game.sprites.empty()) {
        writer.SetChunk(kTagSPRT,
                        [&game, regionLabels](ChunkOut& out) { WriteSpriteChunk(out, game.sprites, *regionLabels); });
    }
    if (!game.backgrounds.empty()) {
        writer.SetChunk(kTagBGND, [&game, regionLabels](ChunkOut& out) {
            WriteBackgroundChunk(out, game.backgrounds, *regionLabels);
        });
    }
    if (!game.paths.empty()) writer.SetChunk(kTagPATH, [&game](ChunkOut& out) { WritePathChunk(out, game.paths); });
    // Set even when there are no scripts, unlike the lists around it.
    writer.SetChunk(kTagSCPT, [&game](ChunkOut& out) { WriteScriptChunk(out, game.scripts); });
    if (!game.shaders.empty()) writer.SetChunk(kTagSHDR, [&game](ChunkOut& out) { WriteShaderChunk(out, game.shaders); });
    if (!game.fonts.empty()) {
        writer.SetChunk(kTagFONT, [&game, regionLabels](ChunkOut& out) {
            WriteFontChunk(out, game.fonts, game.fontCharacters, *regionLabels);
        });
    }
    if (!game.timeLines.empty())
        writer.SetChunk(kTagTMLN, [&game](ChunkOut& out) { WriteTimeLineChunk(out, game.timeLines); });
    if (!game.objects.empty())
        writer.SetChunk(kTagOBJT, [&game](ChunkOut& out) { WriteObjectChunk(out, game.objects, game.header.version); });
    if (!game.rooms.empty()) writer.SetChunk(kTagROOM, [&game](ChunkOut& out) { WriteRoomChunk(out, game.rooms); });
    writer.SetEmptyChunk(kTagDAFL);
    // Set without a condition. The label vector goes in by pointer, and each label that another
    // chunk refers to has to be placed during the pass, or the writer reports a record that was
    // never written.
    writer.SetChunk(kTagTPAG, [&game, regionLabels](ChunkOut& out) {
        WriteTextureRegionChunk(out, game.textureRegions, regionLabels.get());
    });
    writer.SetEmptyChunk(kTagCODE);
    writer.SetEmptyChunk(kTagVARI);
    writer.SetEmptyChunk(kTagFUNC);
    writer.SetStringTable(kTagSTRG);
    writer.SetChunk(kTagTXTR, [&game](ChunkOut& out) { WriteTexturePageChunk(out, game.texturePages); });
}

bool Packer_Build(const GameDescription& game, std::vector<uint8_t>* container, std::string* error) {
    // The writer lives only for this call, so its callbacks cannot outlast `game`.
    ContainerWriter writer;
    Packer_SetChunks(writer, game);
    return writer.Finish(kContainerChunkOrder, container, error);
}

}  // namespace packer
