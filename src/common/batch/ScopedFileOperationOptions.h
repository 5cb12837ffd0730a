#pragma once
// Sets the options of the shared file operation for one tool run and gives the previous ones
// back at the end, so the next user of the operation finds it as it left it.
#include "common/batch/FileOperation.h"

namespace kx::common {

class TScopedFileOperationOptions {
public:
    TScopedFileOperationOptions(TFileOperation& op, unsigned options) : m_op(op), m_previous(op.options)
    {
        op.options = options;
    }
    ~TScopedFileOperationOptions() { m_op.options = m_previous; }
    TScopedFileOperationOptions(const TScopedFileOperationOptions&) = delete;
    TScopedFileOperationOptions& operator=(const TScopedFileOperationOptions&) = delete;

private:
    TFileOperation& m_op;
    unsigned m_previous;
};

} // namespace kx::common
