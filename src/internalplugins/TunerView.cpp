#include "internalplugins/TunerView.h"

#include "base/LifecycleTrace.h"

TunerView::TunerView()   { LifecycleTrace::created ("TunerView"); }
TunerView::~TunerView()  { LifecycleTrace::deleted ("TunerView"); }

void TunerView::setTunerMode (bool on)
{
    tunerMode = on;
}
