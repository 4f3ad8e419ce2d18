package org.nuv.app;

/**
 * Stand-in for the HID device manager. Its natives are found by their
 * exported names; the callback methods are instance methods of the object
 * that registers itself.
 */
public class HIDDeviceManager {
    public native void HIDDeviceRegisterCallback();
    public native void HIDDeviceReleaseCallback();
    public native void HIDDeviceConnected(int deviceID, String identifier, int vendorId, int productId,
            String serialNumber, int releaseNumber, String manufacturer, String product, int interfaceNumber,
            int interfaceClass, int interfaceSubclass, int interfaceProtocol);
    public native void HIDDeviceOpenPending(int deviceID);
    public native void HIDDeviceOpenResult(int deviceID, boolean opened);
    public native void HIDDeviceDisconnected(int deviceID);
    public native void HIDDeviceInputReport(int deviceID, byte[] report);
    public native void HIDDeviceFeatureReport(int deviceID, byte[] report);

    public boolean initialize(boolean usb, boolean bluetooth) { Calls.record("hid.initialize"); return true; }
    public boolean openDevice(int deviceID) { Calls.record("hid.openDevice(" + deviceID + ")"); return true; }
    public int sendOutputReport(int deviceID, byte[] report) { Calls.record("hid.sendOutputReport"); return report.length; }
    public int sendFeatureReport(int deviceID, byte[] report) { Calls.record("hid.sendFeatureReport"); return report.length; }
    public boolean getFeatureReport(int deviceID, byte[] report) { Calls.record("hid.getFeatureReport"); return false; }
    public void closeDevice(int deviceID) { Calls.record("hid.closeDevice(" + deviceID + ")"); }
}
