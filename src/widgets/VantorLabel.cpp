#include "widgets/VantorLabel.h"

VantorLabel::VantorLabel (RackSpace* owner) : VantorWidget (owner, label) {}
VantorLabel::~VantorLabel() = default;
