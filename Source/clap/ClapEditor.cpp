/*
 * Embeds the JUCE editor in a host window and answers the CLAP gui calls. The static table from
 * extension() finds the instance through plugin_data and forwards to its ClapEditor, which exists
 * between create and destroy. Sizes are divided by the scale on their way into the editor and
 * multiplied on their way out. They also travel in both directions: setSize and setScale act for
 * the host, while a resize that starts in the editor goes back as a request, and settingSize tells
 * the two apart.
 */
#include "ClapEditor.h"

#include <cstring>

#include "CallGuarded.h"
#include "ClapPlugin.h"
#include "PluginProcessor.h"
#include "editor/EditorSize.h"

namespace vorlane::clap
{

namespace
{
#if JUCE_WINDOWS
const char* const windowApi = CLAP_WINDOW_API_WIN32;
#else
const char* const windowApi = CLAP_WINDOW_API_X11;
#endif

// The cast checks nothing: plugin_data must hold a pointer to the ClapPlugin itself.
ClapPlugin& pluginOf (const clap_plugin_t* p) { return *static_cast<ClapPlugin*> (p->plugin_data); }

} // namespace

//==============================================================================
ClapEditor::ClapEditor (ClapPlugin& o) : owner (o)
{
    editor.reset (owner.processor->createEditorIfNeeded());
    // The create callback catches this through callGuarded. It assigns the instance's editor after
    // construction has succeeded, so a failure leaves that pointer null and create can be tried
    // again.
    if (editor == nullptr)
        throw std::runtime_error ("no editor");

    holder.setOpaque (true);
    holder.addAndMakeVisible (*editor);
    editor->addComponentListener (this);
    // Gives the holder a size at once, so getSize has an answer before the host sets a scale or a
    // parent.
    fitHolder();
}

ClapEditor::~ClapEditor()
{
    // The listener goes first, so that nothing done to the editor during teardown can send the
    // host a resize request.
    editor->removeComponentListener (this);
    holder.removeFromDesktop();
    // As JUCE's own clients do: the processor lets go of its editor (under its
    // lock, which the audio thread's program changes take) before it is deleted.
    owner.processor->editorBeingDeleted (editor.get());
    editor.reset();
}

bool ClapEditor::isApiSupported (const char* api, bool isFloating)
{
    return api != nullptr && ! isFloating && std::strcmp (api, windowApi) == 0;
}

void ClapEditor::fitHolder()
{
    // The bounds in the parent include the editor's scale transform, so they are in the host's
    // pixels: an editor of 700 x 400 at scale 1.5 gives a holder of 1050 x 600.
    const auto bounds = editor->getBoundsInParent();
    holder.setSize (bounds.getRight(), bounds.getBottom());
}

bool ClapEditor::setScale (double newScale)
{
    // NaN would pass both range comparisons, hence the separate finite test. The lower bound also
    // keeps the divisions by scale away from zero.
    if (! std::isfinite (newScale) || newScale < 0.25 || newScale > 8.0)
        return false;
    scale = (float) newScale;
    // Scaling changes the editor's bounds and so calls componentMovedOrResized; the flag keeps
    // that from being reported as a user's drag. It is restored on return, after the holder has
    // been fitted.
    const juce::ScopedValueSetter<bool> setting (settingSize, true);
    editor->setScaleFactor (scale);
    fitHolder();
    return true;
}

void ClapEditor::getSize (uint32_t& width, uint32_t& height) const
{
    width = (uint32_t) holder.getWidth();
    height = (uint32_t) holder.getHeight();
}

// The host's values are capped at 32768 before the division, so the conversion to int stays in
// range: at the smallest scale, 0.25, the result is at most 131072.
void ClapEditor::adjustSize (uint32_t& width, uint32_t& height) const
{
    // In the editor's own pixels, through its limits, and back.
    auto wanted = juce::Rectangle<int> (juce::roundToInt ((float) std::min (width, 1u << 15) / scale),
                                        juce::roundToInt ((float) std::min (height, 1u << 15) / scale));
    if (auto* limits = editor->getConstrainer())
    {
        // The last four arguments say that the bottom and right edges are the ones being
        // stretched, so the limits are applied with the top left corner fixed.
        limits->checkBounds (wanted, editor->getLocalBounds(), {}, false, false, true, true);
        // As the editor settles a size: the height from the width, then the
        // width from that height, so set_size keeps what this returns.
        if (const auto aspect = limits->getFixedAspectRatio(); aspect > 0.0)
        {
            // With an aspect of 1.75, a width of 1000 gives a height of 571 (from 571.43) and then
            // a width of 999 (from 999.25). A second pass returns 999 x 571 again.
            const int h = juce::roundToInt (wanted.getWidth() / aspect);
            wanted.setSize (juce::roundToInt (h * aspect), h);
        }
    }
    width = (uint32_t) std::max (1, juce::roundToInt ((float) wanted.getWidth() * scale));
    height = (uint32_t) std::max (1, juce::roundToInt ((float) wanted.getHeight() * scale));
}

bool ClapEditor::setSize (uint32_t width, uint32_t height)
{
    auto w = width, h = height;
    // Adjusting here as well means that a host which did not call adjust_size first still gets a
    // size within the editor's limits. The size applied can thus differ from the one asked for,
    // and the result is still true.
    adjustSize (w, h);
    const juce::ScopedValueSetter<bool> setting (settingSize, true);
    editor->setSize (juce::roundToInt ((float) w / scale), juce::roundToInt ((float) h / scale));
    fitHolder();
    return true;
}

bool ClapEditor::setParent (const clap_window_t& window)
{
    if (window.api == nullptr || std::strcmp (window.api, windowApi) != 0 || window.ptr == nullptr)
        return false;
    // The ptr member shares a union with the X11 window id and the Win32 handle, so the same value
    // serves both platforms. Style flags of 0 ask for no title bar or border of its own.
    holder.addToDesktop (0, window.ptr);
    holder.setVisible (true);
    return holder.isOnDesktop();
}

bool ClapEditor::setVisible (bool shouldBeVisible)
{
    holder.setVisible (shouldBeVisible);
    return true;
}

void ClapEditor::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // A plain move needs no answer, and a size set by setSize or setScale came from the host,
    // which must not be asked for it again.
    if (! wasResized || settingSize)
        return;

    // The user dragged the editor's corner: the host sizes its window.
    fitHolder();
    if (auto* gui = static_cast<const clap_host_gui_t*> (owner.host->get_extension (owner.host, CLAP_EXT_GUI)))
        gui->request_resize (owner.host, (uint32_t) holder.getWidth(), (uint32_t) holder.getHeight());
}

//==============================================================================
const clap_plugin_gui_t* ClapEditor::extension()
{
    // Lambdas without captures convert to the C function pointers CLAP expects. They are matched
    // by position, so their order must follow clap_plugin_gui_t.
    static const clap_plugin_gui_t gui {
        // is_api_supported
        [] (const clap_plugin_t* p, const char* api, bool floating)
        {
            // An editor without a running message loop would neither repaint nor react, so the gui
            // is not offered then.
            return isApiSupported (api, floating) && (*pluginOf (p).messageLoop)->isRunning();
        },
        // get_preferred_api
        [] (const clap_plugin_t*, const char** api, bool* floating)
        {
            if (api == nullptr || floating == nullptr)
                return false;
            *api = windowApi;
            *floating = false;
            return true;
        },
        // create
        [] (const clap_plugin_t* p, const char* api, bool floating)
        {
            auto& self = pluginOf (p);
            // One editor per instance: a second create is refused until destroy has reset the
            // first.
            if (self.editor != nullptr || ! isApiSupported (api, floating) || ! (*self.messageLoop)->isRunning())
                return false;
            return callGuarded (false, [&] { self.editor = std::make_unique<ClapEditor> (self); return true; });
        },
        // destroy
        [] (const clap_plugin_t* p) { callGuarded ([&] { pluginOf (p).editor.reset(); }); },
        // set_scale
        [] (const clap_plugin_t* p, double s)
        {
            // A reference to the instance's own pointer, which is null before create and after
            // destroy; the calls then fail.
            auto& e = pluginOf (p).editor;
            return e != nullptr && callGuarded (false, [&] { return e->setScale (s); });
        },
        // get_size
        [] (const clap_plugin_t* p, uint32_t* w, uint32_t* h)
        {
            auto& e = pluginOf (p).editor;
            if (e == nullptr || w == nullptr || h == nullptr)
                return false;
            e->getSize (*w, *h);
            return true;
        },
        // can_resize
        [] (const clap_plugin_t*) { return true; },
        // get_resize_hints
        [] (const clap_plugin_t*, clap_gui_resize_hints_t* hints)
        {
            if (hints == nullptr)
                return false;
            hints->can_resize_horizontally = true;
            hints->can_resize_vertically = true;
            hints->preserve_aspect_ratio = true;
            hints->aspect_ratio_width = (uint32_t) editorSize::width;
            hints->aspect_ratio_height = (uint32_t) editorSize::height;
            return true;
        },
        // adjust_size
        [] (const clap_plugin_t* p, uint32_t* w, uint32_t* h)
        {
            auto& e = pluginOf (p).editor;
            if (e == nullptr || w == nullptr || h == nullptr)
                return false;
            // adjustSize writes to its arguments at its very end, so if it throws, the host's
            // values remain as they were.
            return callGuarded (false, [&] { e->adjustSize (*w, *h); return true; });
        },
        // set_size
        [] (const clap_plugin_t* p, uint32_t w, uint32_t h)
        {
            auto& e = pluginOf (p).editor;
            return e != nullptr && callGuarded (false, [&] { return e->setSize (w, h); });
        },
        // set_parent
        [] (const clap_plugin_t* p, const clap_window_t* window)
        {
            auto& e = pluginOf (p).editor;
            return e != nullptr && window != nullptr && callGuarded (false, [&] { return e->setParent (*window); });
        },
        // set_transient: embedded only
        [] (const clap_plugin_t*, const clap_window_t*) { return false; },
        // suggest_title
        [] (const clap_plugin_t*, const char*) {},
        // show
        [] (const clap_plugin_t* p)
        {
            auto& e = pluginOf (p).editor;
            return e != nullptr && e->setVisible (true);
        },
        // hide
        [] (const clap_plugin_t* p)
        {
            auto& e = pluginOf (p).editor;
            return e != nullptr && e->setVisible (false);
        },
    };
    return &gui;
}

} // namespace vorlane::clap
