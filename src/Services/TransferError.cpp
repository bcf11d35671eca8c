/*
 * Stores the failure's kind and text, with the text's UTF-8 bytes kept alive for what().
 */
#include "Services/TransferError.h"

namespace Zozodadi {

TransferError::TransferError(Kind kind, QString description)
    : m_kind(kind)
    , m_description(std::move(description))
    , m_utf8(m_description.toUtf8())
{
}

} // namespace Zozodadi
