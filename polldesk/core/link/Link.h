// Opens and closes the link to the current terminal and sends a frame over serial, TCP, server or USB.
#pragma once

#include "app/CoreHost.h"
#include "link/Frame.h"

#include <cstdint>

namespace polldesk {

// Set while a link is open; a second OpenDevice is refused until CloseDevice (or the caller after a
// failed open) clears it.
extern uint8_t LinkOpenFlag;

bool OpenDevice(CoreHost& host);
void CloseDevice(CoreHost& host);

// Sends `length` bytes of `frame` over the link of the current terminal and fills `reply` with one
// accepted reply frame.
bool SendCommand(CoreHost& host, const uint8_t* frame, int length, uint8_t* reply);

bool SerialSendCommand(CoreHost& host, const uint8_t* frame, int length, uint8_t* reply);
bool TcpSendCommand(CoreHost& host, const uint8_t* frame, int length, uint8_t* reply);
bool ServerSendCommand(CoreHost& host, const uint8_t* frame, int length, uint8_t* reply);
bool UsbSendCommand(CoreHost& host, const uint8_t* frame, int length, uint8_t* reply);

// The first serial port on which a terminal answers the query, 0 when none does.
int FindComPort();
bool ProbeComPort(int port);

} // namespace polldesk
