// The container's string table: every distinct text once, in the order first
// asked for. Each text gets a label that ends up on its characters, which is
// where string references point.
#pragma once

#include "packer/Label.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace packer {

class ContainerWriter;

class StringPool {
public:
    explicit StringPool(ContainerWriter& writer) : m_writer(writer) {}

    // The label of `text`'s characters; the same text always gets the same label.
    Label Intern(std::string_view text);
    size_t Count() const { return m_texts.size(); }
    const std::string& TextAt(size_t index) const { return m_texts[index]; }
    Label LabelAt(size_t index) const { return m_labels[index]; }

private:
    ContainerWriter& m_writer;
    std::vector<std::string> m_texts;
    std::vector<Label> m_labels;
    std::unordered_map<std::string, size_t> m_indexByText;
};

}  // namespace packer
