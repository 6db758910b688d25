/*
 * Finds a text's label by content and makes one on first sight.
 */
#include "packer/StringPool.h"

#include "packer/ContainerWriter.h"

namespace packer {

Label StringPool::Intern(std::string_view text) {
    std::string key(text);
    auto found = m_indexByText.find(key);
    if (found != m_indexByText.end()) return m_labels[found->second];
    Label label = m_writer.NewLabel();
    // The count before the push is the new text's index, and key is copied here before it is moved
    // away.
    m_indexByText.emplace(key, m_texts.size());
    m_texts.push_back(std::move(key));
    m_labels.push_back(label);
    return label;
}

}  // namespace packer
