#pragma once

// The windows a display shows, read from the display itself, for tests and
// benchmarks that watch a program's windows from outside (headers only: a
// user links xcb).

#include <QSize>
#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace Zozodadi::Testing::ShownWindows {

// The size of `window` as the display has it; empty when it cannot be read.
inline QSize sizeOf(xcb_connection_t* connection, xcb_window_t window)
{
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

// The largest window shown on the first screen of `connection` (a
// program's main window, where no window manager frames it), none while
// none is.
inline std::optional<xcb_window_t> largest(xcb_connection_t* connection)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    if (!tree)
        return std::nullopt;
    std::optional<xcb_window_t> found;
    int largestArea = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr),
            &std::free);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const QSize size = sizeOf(connection, children[i]);
        if (size.width() * size.height() > largestArea) {
            largestArea = size.width() * size.height();
            found = children[i];
        }
    }
    return found;
}

} // namespace Zozodadi::Testing::ShownWindows
