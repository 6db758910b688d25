// trv2-pack: the game container's packer.
//
//   trv2-pack units <unit-list> <out.cpp> [<table-symbol>]
//       generates the C++ unit table from the unit list
//   trv2-pack pack <manifest.json> <out-container> [--units <unit-list>] [--depfile <file>]
//       writes the container the manifest describes
#include "packer/ContainerPacker.h"
#include "packer/Manifest.h"
#include "packer/TextFile.h"
#include "packer/UnitList.h"
#include "packer/UnitTableSource.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kDefaultTableSymbol = "g_CompiledUnitTable";

// Returns 2 for a wrong command line, while Fail returns 1 for work that went wrong, so a calling
// script can tell them apart.
int Usage() {
    std::fprintf(stderr,
                 "usage: trv2-pack units <unit-list> <out.cpp> [<table-symbol>]\n"
                 "       trv2-pack pack <manifest.json> <out-container> [--units <unit-list>] [--depfile <file>]\n");
    return 2;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "trv2-pack: %s\n", message.c_str());
    return 1;
}

// Takes the unit list, the output path and optionally the table's name, in that order.
int GenerateUnitTable(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 3) return Usage();
    std::string table = args.size() == 3 ? args[2] : kDefaultTableSymbol;
    // The name goes into generated C++ source, so it is checked before any file is read or
    // written.
    if (!packer::IsCppIdentifier(table)) return Fail("\"" + table + "\" is not a C++ name for the table");
    packer::UnitList units;
    std::string error;
    if (!units.ReadFile(args[0], &error)) return Fail(error);
    std::string source = packer::UnitTable_GenerateSource(units, table, args[0]);
    if (!packer::TextFile_WriteIfChanged(args[1], source, &error)) return Fail(error);
    return 0;
}

// A make-style dependency file: the container depends on every input.
std::string DependencyText(const std::string& target, const std::vector<std::string>& inputs) {
    auto escaped = [](const std::string& path) {
        std::string out;
        for (char c : path) {
            if (c == ' ' || c == '#' || c == '\\') out += '\\';
            if (c == '$') out += '$';
            out += c;
        }
        return out;
    };
    std::string text = escaped(target) + ":";
    // Each input goes on its own line, and the backslash before the line break continues the rule.
    for (const std::string& input : inputs) text += " \\\n  " + escaped(input);
    return text + "\n";
}

// Options and the two paths may come in any order. If an option is repeated, the last value
// counts.
int PackContainer(const std::vector<std::string>& args) {
    std::string manifestPath, outPath, unitListPath, depfilePath;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option at the very end has no value, so it falls through to the "--" test below and
        // gives the usage text.
        bool hasValue = i + 1 < args.size();
        if (args[i] == "--units" && hasValue) unitListPath = args[++i];
        else if (args[i] == "--depfile" && hasValue) depfilePath = args[++i];
        else if (args[i].starts_with("--")) return Usage();
        else positional.push_back(args[i]);
    }
    if (positional.size() != 2) return Usage();
    manifestPath = positional[0];
    outPath = positional[1];

    packer::Manifest manifest;
    std::string error;
    // Without --units the unit list path is passed on empty.
    if (!packer::Manifest_Load(manifestPath, unitListPath, &manifest, &error)) return Fail(error);
    std::vector<uint8_t> container;
    // Packer_Build is not given the manifest's path, so it is put in front of the message here.
    if (!packer::Packer_Build(manifest.game, &container, &error)) return Fail(manifestPath + ": " + error);
    if (!packer::BinaryFile_Write(outPath, container.data(), container.size(), &error)) return Fail(error);
    // Comes after the container is written, so a failed pack does not leave a new dependency file
    // behind.
    if (!depfilePath.empty() &&
        !packer::TextFile_WriteIfChanged(depfilePath, DependencyText(outPath, manifest.inputFiles), &error))
        return Fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the vector is built: with no command, argv + 2 would lie past argv + argc.
    // With a command alone, the vector is simply empty.
    if (argc < 2) return Usage();
    std::vector<std::string> args(argv + 2, argv + argc);
    if (std::strcmp(argv[1], "units") == 0) return GenerateUnitTable(args);
    if (std::strcmp(argv[1], "pack") == 0) return PackContainer(args);
    return Usage();
}
