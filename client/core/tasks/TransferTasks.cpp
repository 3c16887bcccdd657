/*
 * Each ExecuteWorkTask builds its HTTP request from m_request, runs it through a fresh
 * HttpTransportHolder, records the outcome with SetSuccess and returns 0 on success or 2
 * otherwise.
 */
#include "client/core/tasks/TransferTasks.h"

#include "client/core/protocol/HttpTransportHolder.h"
#include "client/core/protocol/ReplyEnvelope.h"
#include "client/core/tasks/TaskExchange.h"
#include "net/HttpRequest.h"

int UploadFileContentTask::ExecuteWorkTask() {
  Net::HttpRequest http;
  FillUploadFileContentRequest(m_request, &http);
  Net::HttpResponse response;
  HttpTransportHolder holder(false);
  UploadFileContentReply reply;
  // The body is parsed only for an answer with status 200. Otherwise reply keeps its default code,
  // which is not kSuccess.
  if (m_stop.Run(holder, http, response) && response.GetStatusCode() == 200)
    ParseUploadFileContentResponse(&response, reply);
  const bool success = reply.code == ReplyEnvelope::kSuccess;
  if (success) {
    m_reply = reply;
  } else {
    // A failure clears the reply but keeps its code for the poster.
    m_reply = UploadFileContentReply();
    m_reply.code = reply.code;
  }
  SetSuccess(success);
  return success ? 0 : 2;
}

int DownloadFileContentTask::ExecuteWorkTask() {
  Net::HttpRequest http;
  FillDownloadFileRequest(m_request, &http);
  HttpTransportHolder holder(false);
  // The response is a member, so the poster can read its status and body after the task ends.
  m_bAnswered = m_stop.Run(holder, http, m_response);
  const int status = m_response.GetStatusCode();
  const bool success = m_bAnswered && (status == 200 || status == 206);
  SetSuccess(success);
  return success ? 0 : 2;
}

int DeleteIncompleteFileTask::ExecuteWorkTask() {
  Net::HttpRequest http;
  DelFileIncompleteRequest::FillHttpRequest(m_request, &http);
  Net::HttpResponse response;
  HttpTransportHolder holder(false);
  // Runs without the transfer flag and without a TransferStop, so this exchange cannot be stopped
  // early.
  const bool success = RunTaskExchange(holder, http, response) && response.GetStatusCode() == 200;
  SetSuccess(success);
  return success ? 0 : 2;
}
