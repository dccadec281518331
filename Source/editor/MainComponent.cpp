#include "MainComponent.h"

#include "BinaryData.h"
#include "PluginProcessor.h"
#include "PresetLibrary.h"

namespace vorlane
{

namespace
{
    constexpr juce::uint32 backgroundColour = 0xff000000;
    constexpr juce::uint32 frameColour = 0xff3b3b3b;
    constexpr juce::uint32 titleBandColour = 0xff303030;
    constexpr juce::uint32 presetFieldColour = 0xff1c91ab;
    constexpr juce::uint32 levelBoxColour = 0xff101010;
    constexpr juce::uint32 levelMarkColour = 0xffd397ff;
    const juce::Colour filterColour { 0xff4bc89a };
    const juce::Colour lfoColour { 0xffccb51f };

    std::unique_ptr<juce::Drawable> drawableFrom (const void* data, int size)
    {
        return juce::Drawable::createFromImageData (data, (size_t) size);
    }
}

//==============================================================================
MainComponent::Attachments::Attachments (VorlaneAudioProcessor& p)
    : tree (&p.getTreeState()), undoManager (&p.getUndoManager())
{
}

void MainComponent::Attachments::attachSlider (juce::Slider& slider, const juce::String& paramID)
{
    if (auto* parameter = tree->getParameter (paramID))
        sliders.add (new juce::SliderParameterAttachment (*parameter, slider, undoManager));
    else
        sliders.add (nullptr);

    slider.setComponentID (paramID);
}

void MainComponent::Attachments::attachButton (juce::Button& button, const juce::String& paramID)
{
    if (auto* parameter = tree->getParameter (paramID))
        buttons.add (new juce::ButtonParameterAttachment (*parameter, button, undoManager));
    else
        buttons.add (nullptr);

    button.setComponentID (paramID);
}

//==============================================================================
MainComponent::MainComponent (VorlaneAudioProcessor& p)
    : processor (&p),
      ccMapperUI (p.getCCMapper()),
      filterControls (p),
      productLogo (BinaryData::Vorlane_Logo_svg, (size_t) BinaryData::Vorlane_Logo_svgSize),
      wordmark (BinaryData::HA_Typo_Light_svg, (size_t) BinaryData::HA_Typo_Light_svgSize),
      attachments (p)
{
    look.knobBack = drawableFrom (BinaryData::knob_back_svg, BinaryData::knob_back_svgSize);
    look.knobFront = drawableFrom (BinaryData::knob_front_svg, BinaryData::knob_front_svgSize);

    juce::Desktop::getInstance().setDefaultLookAndFeel (&look);
    setLookAndFeel (&look);

    if (productLogo.drawable != nullptr)
        productLogo.drawable->replaceColour (juce::Colour (0xff000000), juce::Colour (0xff808080));

    isAbletonLive = hostIsAbletonLive();

    auto& fc = filterControls;
    auto& lfo = fc.lfo;
    auto& mix = fc.mix;
    auto& fl = filterLabels;

    // Filter panel.
    addAndMakeVisible (*fl.cutCaption);
    addAndMakeVisible (*fl.resCaption);
    addAndMakeVisible (*fl.rateReadout);
    attachKnob (*fc.cutoffKnob, "filter_cutoff");
    attachKnob (*fc.resonanceKnob, "filter_resonance");
    attachKnob (*fc.modDepthKnob, "filter_cutoff_mod_depth");
    attachKnob (*lfo.rateKnob, "lfo_rate");
    lfo.rateKnob->setAlpha (0.0f);
    attachKnob (*lfo.highRateKnob, "lfo_high_rate");
    lfo.highRateKnob->setAlpha (0.0f);
    lfo.highRateKnob->setVisible (false);
    attachKnob (*lfo.syncedRateKnob, "lfo_synced_rate");
    lfo.syncedRateKnob->setAlpha (0.0f);
    addAndMakeVisible (lfo.modeSelector);
    addAndMakeVisible (lfo.waveSelector);
    attachKnob (*mix.lpfGainKnob, "lpf_gain");
    attachKnob (*mix.hpfGainKnob, "hpf_gain");
    attachKnob (*mix.bpfGainKnob, "bpf_gain");
    attachKnob (*mix.notchGainKnob, "notch_gain");
    addAndMakeVisible (*mix.powerButton);
    attachments.attachButton (*mix.powerButton, "filter_active");
    addAndMakeVisible (fl.lpfIcon);
    addAndMakeVisible (fl.hpfIcon);
    addAndMakeVisible (fl.bpfIcon);
    addAndMakeVisible (fl.notchIcon);
    addAndMakeVisible (*fl.title);

    // Distortion panel.
    auto& dc = distortionControls;
    auto& dl = distortionLabels;
    addAndMakeVisible (*dl.driveCaption);
    addAndMakeVisible (*dl.shapeCaption);
    addAndMakeVisible (*dl.feedCaption);
    attachKnob (*dc.driveKnob, "drive");
    attachKnob (*dc.shapeKnob, "shape");
    attachKnob (*dc.feedbackKnob, "feedback");
    addAndMakeVisible (*dc.powerButton);
    attachments.attachButton (*dc.powerButton, "distortion_active");
    addAndMakeVisible (*dl.title);

    // Output panel.
    auto& oc = outputControls;
    auto& ol = outputLabels;
    addAndMakeVisible (*ol.ampCaption);
    addAndMakeVisible (*ol.dryWetCaption);
    addAndMakeVisible (*oc.routingButton);
    attachments.attachButton (*oc.routingButton, "filter_post");
    makeMappable (*oc.routingButton, "filter_post");
    oc.routingButton->setAlpha (0.0f);
    attachKnob (*oc.outGainKnob, "out_gain");
    attachKnob (*oc.dryWetKnob, "dry_wet");
    addAndMakeVisible (*ol.title);

    // Preset bar.
    auto& pb = presetBar;
    addAndMakeVisible (*pb.previousButton);
    pb.previousButton->addListener (this);
    addAndMakeVisible (*pb.presetNameLabel);
    addAndMakeVisible (*pb.presetNameButton);
    pb.presetNameButton->setAlpha (0.0f);
    pb.presetNameButton->addListener (this);
    addAndMakeVisible (*pb.nextButton);
    pb.nextButton->addListener (this);
    addAndMakeVisible (*pb.randomButton);
    pb.randomButton->addListener (this);
    addAndMakeVisible (*pb.saveButton);
    pb.saveButton->addListener (this);

    auto gear = drawableFrom (BinaryData::ConfigIco_svg, BinaryData::ConfigIco_svgSize);
    configButton = hlvnlib::makeImageButton (*gear, *gear);
    configButton->setClickingTogglesState (false);
    configButton->setTitle ("Settings");
    configButton->setTooltip ("Settings");
    addAndMakeVisible (*configButton);
    configButton->addListener (this);

    addAndMakeVisible (routingSchema);
    routingSchema.toBack();
    addAndMakeVisible (productLogo);
    addAndMakeVisible (wordmark);

    // Names for screen readers: knobs speak their parameter's name and value text.
    for (auto* knob : { fc.cutoffKnob.get(), fc.resonanceKnob.get(), fc.modDepthKnob.get(), lfo.rateKnob.get(),
                        lfo.highRateKnob.get(), lfo.syncedRateKnob.get(), mix.lpfGainKnob.get(), mix.hpfGainKnob.get(),
                        mix.bpfGainKnob.get(), mix.notchGainKnob.get(), dc.driveKnob.get(), dc.shapeKnob.get(),
                        dc.feedbackKnob.get(), oc.outGainKnob.get(), oc.dryWetKnob.get() })
        if (auto* parameter = p.getTreeState().getParameter (knob->getComponentID()))
            knob->setTitle (parameter->getName (64));
    mix.powerButton->setTitle ("Filter Active");
    dc.powerButton->setTitle ("Distortion Active");
    oc.routingButton->setTitle ("Filter Pre/Post");
    lfo.waveSelector.setTitle ("LFO Wave");
    lfo.modeSelector.setTitle ("LFO Mode");
    fl.rateReadout->setTitle ("LFO rate");
    pb.presetNameLabel->setTitle ("Preset name");
    setTitle ("Vorlane");

    startTimer (50);
}

MainComponent::~MainComponent()
{
    stopTimer();
    setLookAndFeel (nullptr);

    // Leave no process-wide default pointing at a look about to be destroyed.
    auto& desktop = juce::Desktop::getInstance();
    if (&desktop.getDefaultLookAndFeel() == &look)
        desktop.setDefaultLookAndFeel (nullptr);
}

void MainComponent::attachKnob (hlvnlib::HlvnKnob& knob, const juce::String& paramID)
{
    addAndMakeVisible (knob);
    attachments.attachSlider (knob, paramID);
    makeMappable (knob, paramID);
}

void MainComponent::makeMappable (hlvnlib::MIDITarget& target, const juce::String& paramID)
{
    target.paramID = paramID;
    target.removeChangeListener (&ccMapperUI); // added once only
    target.addChangeListener (&ccMapperUI);
}

//==============================================================================
void MainComponent::drawSectionPanel (juce::Rectangle<int> area, juce::Graphics& g, bool withTitle) const
{
    const auto x = (float) area.getX(), y = (float) area.getY();
    const auto w = (float) area.getWidth(), h = (float) area.getHeight();

    g.setColour (juce::Colour (frameColour));
    g.fillRect (x + 1.0f, y + 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));
    g.setColour (panelFill);
    g.fillRect (x + 2.0f, y + 2.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 4.0f));

    if (withTitle)
    {
        g.setColour (juce::Colour (titleBandColour));
        g.fillRect (x + 2.0f, y + 2.0f, juce::jmax (0.0f, w - 4.0f), 30.0f);
    }
}

void MainComponent::drawConnectionLines (juce::Graphics& g) const
{
    const auto c = filterControls.cutoffKnob->getBounds();
    const auto m = filterControls.modDepthKnob->getBounds();
    const auto r = filterControls.lfo.rateKnob->getBounds();

    const float mCentreX = (float) m.getX() + (float) m.getWidth() * 0.5f;
    const float rCentreY = (float) (r.getY() + r.getHeight() / 2);
    const float cCentreY = (float) c.getY() + (float) c.getHeight() * 0.5f;

    g.setColour (lfoColour.withMultipliedBrightness (0.5f));
    g.fillRect (mCentreX - 0.5f, (float) m.getBottom(), 1.0f, rCentreY - (float) m.getBottom());
    g.setColour (lfoColour);
    g.fillEllipse (mCentreX - 4.0f, rCentreY - 4.0f, 8.0f, 8.0f);

    g.setColour (filterColour.withMultipliedBrightness (0.5f));
    g.fillRect ((float) c.getRight(), cCentreY - 0.5f, mCentreX - (float) c.getRight(), 1.0f);
    g.fillRect (mCentreX, cCentreY - 0.5f, 1.0f, (float) m.getY() - (cCentreY - 0.5f));
}

void MainComponent::drawLevelDisplay (juce::Graphics& g) const
{
    const auto area = layout.levelDisplayArea();
    const float a = juce::jlimit (0.0f, 1.0f, processor->getInputLevel());
    const float b = juce::jlimit (0.0f, 1.0f, processor->getOutputLevel());
    const auto x = (float) area.getX(), y = (float) area.getY();
    const auto w = (float) area.getWidth(), h = (float) area.getHeight();

    g.setColour (juce::Colour (levelBoxColour));
    g.fillRoundedRectangle (x + 2.0f, y + 2.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 4.0f), 4.0f);

    const float ix = x + 4.0f, iy = y + 4.0f;
    const float iw = juce::jmax (0.0f, w - 8.0f), ih = juce::jmax (0.0f, h - 8.0f);
    const int alpha = juce::jmin (255, juce::roundToInt (204.0f * (a + b) / 2.0f));
    g.setColour (juce::Colour (levelMarkColour).withAlpha ((juce::uint8) alpha));

    const auto mark = [&] (float mw, float mh)
    {
        if (mw > 1.0f && mh > 1.0f)
            g.fillRect (ix + (iw - mw) / 2.0f, iy + (ih - mh) / 2.0f, mw, mh);
    };
    mark (iw * a * a, ih * b * b);
    mark (iw * b * b, ih * a * a);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
    drawSectionPanel (layout.topBar.reduced (2), g, false);
    drawSectionPanel (filterArea, g, true);
    drawSectionPanel (distortionArea, g, true);
    drawSectionPanel (layout.outputPanel(), g, true);
    drawSectionPanel (layout.bottomBar.reduced (2), g, false);

    g.setColour (juce::Colour (presetFieldColour));
    g.fillRoundedRectangle (layout.presetNameBox.toFloat(), 4.0f);

    drawConnectionLines (g);

    if (processor->areAnimationsEnabled())
        drawLevelDisplay (g);
}

void MainComponent::resized()
{
    const bool post = outputControls.routingButton->getToggleState();
    shownFilterPost = post;

    const auto& m = layout.mainArea;
    const int mx = m.getX(), my = m.getY(), mw = m.getWidth(), mh = m.getHeight();
    if (post)
    {
        filterArea = { mx + mw / 4, my, juce::jmax (0, mw / 2), mh };
        distortionArea = { mx, my, juce::jmax (0, mw / 4), mh };
    }
    else
    {
        filterArea = { mx, my, juce::jmax (0, mw / 2), mh };
        distortionArea = { mx + mw / 2, my, juce::jmax (0, mw / 4), mh };
    }

    layoutFilterPanel (filterControls, filterLabels, filterArea);
    layoutDistortionPanel (distortionControls, distortionLabels, distortionArea);

    outputControls.routingButton->setBounds (layout.routingBox());
    routingSchema.setBounds (layout.routingBox());

    layoutOutputPanel (outputControls, outputLabels, layout.outputPanel());

    presetBar.previousButton->setBounds (layout.previousBox);
    presetBar.presetNameButton->setBounds (layout.presetNameBox);
    presetBar.presetNameLabel->setBounds (layout.presetNameBox);
    presetBar.nextButton->setBounds (layout.nextBox);
    presetBar.randomButton->setBounds (layout.randomBox());
    presetBar.saveButton->setBounds (layout.saveBox());

    configButton->setBounds (layout.configBox);
    productLogo.setBounds (layout.logoBox);
    wordmark.setBounds (layout.wordmarkBox);

    presetBar.randomButton->toFront (false);
}

//==============================================================================
void MainComponent::timerCallback()
{
    auto& lfo = filterControls.lfo;
    auto& tree = processor->getTreeState();

    lfo.modeSelector.refresh();
    const int mode = lfo.modeSelector.getMode();
    lfo.rateKnob->setVisible (mode == LFOModeSelector::free);
    lfo.syncedRateKnob->setVisible (mode == LFOModeSelector::sync);
    lfo.highRateKnob->setVisible (mode == LFOModeSelector::osc);

    const char* rateID = mode == LFOModeSelector::osc ? "lfo_high_rate"
                       : mode == LFOModeSelector::sync ? "lfo_synced_rate" : "lfo_rate";
    if (auto* rate = tree.getParameter (rateID))
        filterLabels.rateReadout->setText (rate->getText (rate->getValue(), 512), juce::dontSendNotification);

    lfo.waveSelector.refresh();

    const bool post = outputControls.routingButton->getToggleState();
    routingSchema.setShowPost (post);
    if (post != shownFilterPost)
    {
        resized();
        repaint (layout.mainArea);
    }
    shownFilterPost = post;

    const auto presetName = processor->getCurrentPresetName();
    if (presetBar.presetNameLabel->getText() != presetName)
    {
        presetBar.presetNameLabel->setText (presetName, juce::dontSendNotification);
        presetBar.presetNameButton->setTitle ("Preset: " + presetName);
    }

    if (filterControls.mix.powerButton->getToggleState() != shownFilterActive)
    {
        shownFilterActive = ! shownFilterActive;
        setFilterControlsActive (shownFilterActive);
    }

    if (distortionControls.powerButton->getToggleState() != shownDistortionActive)
    {
        shownDistortionActive = ! shownDistortionActive;
        const float alpha = shownDistortionActive ? 1.0f : 0.5f;
        for (auto* knob : { distortionControls.driveKnob.get(), distortionControls.shapeKnob.get(),
                            distortionControls.feedbackKnob.get() })
            knob->setAlpha (alpha);
    }

    if (processor->areAnimationsEnabled())
        repaint (layout.levelDisplayArea());
}

void MainComponent::setFilterControlsActive (bool active)
{
    const float alpha = active ? 1.0f : 0.5f;
    auto& fc = filterControls;
    juce::Component* dimmed[] = { fc.cutoffKnob.get(), fc.resonanceKnob.get(), fc.modDepthKnob.get(),
                                  &fc.lfo.waveSelector, &fc.lfo.modeSelector, filterLabels.rateReadout.get(),
                                  fc.mix.lpfGainKnob.get(), fc.mix.hpfGainKnob.get(), fc.mix.bpfGainKnob.get(),
                                  fc.mix.notchGainKnob.get() };
    for (auto* c : dimmed)
        c->setAlpha (alpha);
}

//==============================================================================
void MainComponent::buttonClicked (juce::Button* button)
{
    if (button == presetBar.presetNameButton.get())      showPresetMenu();
    else if (button == presetBar.previousButton.get())   processor->selectPreviousPreset();
    else if (button == presetBar.nextButton.get())       processor->selectNextPreset();
    else if (button == presetBar.randomButton.get())     randomiseParameters();
    else if (button == presetBar.saveButton.get())       showSavePresetDialog();
    else if (button == configButton.get())               showConfigMenu();
}

juce::PopupMenu::Options MainComponent::menuOptions (juce::Component& target, int columns) const
{
    return juce::PopupMenu::Options()
        .withTargetComponent (&target)
        .withItemThatMustBeVisible (1)
        .withMinimumWidth (40)
        .withStandardItemHeight (18)
        .withMaximumNumColumns (columns);
}

void MainComponent::showPresetMenu()
{
    const auto names = getPresetNames();
    const auto current = processor->getCurrentPresetName();

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    for (int i = 0; i < names.size(); ++i)
    {
        if (names[i] == current)
            menu.addColouredItem (i + 1, names[i], juce::Colour (presetFieldColour), true, false);
        else
            menu.addItem (i + 1, names[i], true, false);
    }

    const int result = menu.showMenu (menuOptions (*presetBar.presetNameButton, 4));
    if (result > 0)
        processor->loadPresetByIndex (names, result - 1);
}

juce::PopupMenu MainComponent::fillConfigMenu()
{
    juce::PopupMenu midiMap;
    midiMap.addItem (clearMapItem, "CLEAR", true, false);
    midiMap.addItem (saveMapItem, "SAVE", true, false);
    midiMap.addItem (loadMapItem, "LOAD", true, false);

    // Oversampling of the distortion, for playback and for offline renders.
    juce::PopupMenu quality;
    const auto factorText = [] (int factor) { return juce::String (factor) + "X"; };
    quality.addSectionHeader ("PLAYBACK");
    for (int i = 0; i < vorlane::oversampling::numFactors; ++i)
    {
        const int factor = vorlane::oversampling::factors[i];
        quality.addItem (playbackQualityItem + i, factorText (factor), true, processor->getPlaybackQuality() == factor);
    }
    quality.addSectionHeader ("RENDER");
    quality.addItem (renderSameItem, "SAME AS PLAYBACK", true,
                     processor->getRenderQuality() == VorlaneAudioProcessor::sameAsPlayback);
    for (int i = 0; i < vorlane::oversampling::numFactors; ++i)
    {
        const int factor = vorlane::oversampling::factors[i];
        quality.addItem (renderQualityItem + i, factorText (factor), true, processor->getRenderQuality() == factor);
    }

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (undoItem, "UNDO", true, false);
    menu.addItem (redoItem, "REDO", true, false);
    menu.addItem (initialiseItem, "INITIALIZE PARAMETERS", true, false);
    menu.addItem (saveDefaultItem, "SAVE CURRENT STATE AS DEFAULT", true, false);
    menu.addSubMenu ("MIDI MAP", midiMap, true);
    menu.addSubMenu ("QUALITY", quality, true);
    menu.addItem (animationsItem, "ENABLE ANIMATIONS", true, processor->areAnimationsEnabled());
    menu.addItem (presetsFolderItem, "OPEN PRESETS DIRECTORY", true, false);

    auto* p = processor;
    menu.addItem ("SHOW PREFERENCES FILE", [p]
    {
        if (auto* preferences = p->getPreferences())
            preferences->getFile().revealToUser();
    });

    const auto version = (juce::String ("Vorlane") + " v " + JucePlugin_VersionString).toUpperCase();
    menu.addItem (versionItem, version, false, false);
    return menu;
}

void MainComponent::showConfigMenu()
{
    auto menu = fillConfigMenu();
    handleConfigMenuResult (menu.showMenu (menuOptions (*configButton, 1)));
}

void MainComponent::handleConfigMenuResult (int result)
{
    switch (result)
    {
        case undoItem: processor->getUndoManager().undo(); break;
        case redoItem: processor->getUndoManager().redo(); break;

        case initialiseItem:
            for (auto* parameter : processor->getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                    setParameterFromEditor (ranged, ranged->getDefaultValue());
            break;

        case saveDefaultItem: processor->saveCurrentStateAsDefault(); break;
        case clearMapItem: processor->getCCMapper().clearAll(); break;
        case saveMapItem: ccMapperUI.saveMapWithDialog(); break;
        case loadMapItem: ccMapperUI.loadMapWithDialog(); break;

        case animationsItem:
            processor->setAnimationsEnabled (! processor->areAnimationsEnabled());
            repaint (layout.levelDisplayArea());
            break;

        case presetsFolderItem: processor->revealPresetsFolder(); break;
        case renderSameItem: processor->setRenderQuality (VorlaneAudioProcessor::sameAsPlayback); break;

        default:
            if (juce::isPositiveAndBelow (result - playbackQualityItem, vorlane::oversampling::numFactors))
                processor->setPlaybackQuality (vorlane::oversampling::factors[result - playbackQualityItem]);
            else if (juce::isPositiveAndBelow (result - renderQualityItem, vorlane::oversampling::numFactors))
                processor->setRenderQuality (vorlane::oversampling::factors[result - renderQualityItem]);
            break;
    }
}

void MainComponent::setParameterFromEditor (juce::RangedAudioParameter* parameter, float normalisedValue)
{
    if (parameter == nullptr)
        return;

    // Each change becomes one step of the undo history: whatever is pending
    // goes into the current step first, then the new value gets a step of its
    // own (the tree records parameter values when they are flushed into it).
    auto& tree = processor->getTreeState();
    tree.copyState();
    processor->getUndoManager().beginNewTransaction();

    setParameterFromCode (*parameter, normalisedValue, isAbletonLive);
    tree.copyState();
}

void MainComponent::randomiseParameters()
{
    juce::Random r;
    randomiseParameters (r);
}

void MainComponent::randomiseParameters (juce::Random& r)
{
    auto& tree = processor->getTreeState();
    const auto set = [&] (const char* id, float value) { setParameterFromEditor (tree.getParameter (id), value); };

    // One filter output at full gain, the other three off.
    const int k = r.nextInt (4);
    const char* gains[] = { "lpf_gain", "hpf_gain", "bpf_gain", "notch_gain" };
    for (int i = 0; i < 4; ++i)
        set (gains[i], i == k ? 1.0f : 0.0f);

    // Drive or feedback, one of them kept in the lowest fifth.
    if (r.nextBool())
    {
        set ("drive", r.nextFloat());
        set ("feedback", r.nextFloat() * 0.2f);
    }
    else
    {
        set ("drive", r.nextFloat() * 0.2f);
        set ("feedback", r.nextFloat());
    }

    const auto squared = [&r] { const float f = r.nextFloat(); return f * f; };
    set ("filter_cutoff", squared());
    set ("filter_resonance", squared());
    set ("filter_cutoff_mod_depth", squared());

    set ("lfo_high_rate_mode", r.nextBool() ? 1.0f : 0.0f);
    set ("lfo_sync", r.nextBool() ? 1.0f : 0.0f);
    set ("lfo_rate", squared());
    set ("lfo_high_rate", squared());

    set ("lfo_synced_rate", r.nextFloat());
    set ("lfo_wave", r.nextFloat());
    set ("shape", r.nextFloat());
}

//==============================================================================
juce::File MainComponent::savePresetAs (const juce::String& typedName,
                                        std::function<bool (const juce::String&)> confirmReplace)
{
    const auto name = sanitisePresetName (typedName);
    if (name.isEmpty())
        return {};

    const auto folder = getPresetsFolder();
    const auto file = folder.getChildFile (name + presets::extension);

    // The sanitised name cannot leave the folder; check anyway before writing.
    if (file.getParentDirectory() != folder)
        return {};

    if (file.exists() && ! (confirmReplace != nullptr && confirmReplace (name)))
        return {};

    folder.createDirectory();
    if (processor->saveCurrentStateAsPreset (file).failed())
        return {};

    processor->setCurrentPresetName (name);
    return file;
}

void MainComponent::showSavePresetDialog()
{
    juce::AlertWindow window ("SAVE PRESET", "Name of the new preset:", juce::MessageBoxIconType::NoIcon, this);
    window.setLookAndFeel (&getLookAndFeel());
    const auto current = processor->getCurrentPresetName();
    window.addTextEditor ("name", current == "INIT" ? juce::String() : current, {});
    window.addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    if (window.runModalLoop() != 1)
        return;

    const auto typed = window.getTextEditorContents ("name");
    savePresetAs (typed, [this] (const juce::String& name)
    {
        return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "REPLACE PRESET",
                                                   "A preset named \"" + name + "\" already exists. Replace it?",
                                                   "REPLACE", "CANCEL", this, nullptr);
    });
}

} // namespace vorlane
