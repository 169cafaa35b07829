// Precompiled header for the engine library: the windowed libraries' header
// plus what most engine sources read. The engine compiles with flags of its
// own (hidden visibility, its definitions), so it cannot reuse theirs.
#pragma once
#include "qx_gui_pch.h"
#ifdef __cplusplus
#include <QtCore/QUrl>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableWidget>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#endif
